#pragma once
// One painted page between the screen (pixels, y down) and the page's user space (points,
// y up), as the page tools share it: the per-page context built for every page and frame,
// the comment gesture under way, the hit test of the page's comments, where a comment shows
// while it is dragged, the grab handles and the size of a new text box. Pure computations.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/drag_preview.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/quick_tool.hpp"

namespace folium_ui::canvas {

using UserPoint = std::array<double, 2>;
using UserRect = std::array<double, 4>;  // x0, y0, x1, y1

// The pointer gesture in progress on a page, kept between frames.
struct Gesture {
  // A drawing tool's drag or vertex clicks: user-space points.
  struct Draw {
    CommentTool tool = CommentTool::Ink;
    std::size_t page = 0;
    std::vector<UserPoint> points;
    friend bool operator==(const Draw&, const Draw&) = default;
  };
  // A comment being dragged; `start` is where the press was on the screen.
  struct Move {
    std::size_t page = 0;
    std::size_t index = 0;
    Vec2 start;
    friend bool operator==(const Move&, const Move&) = default;
  };
  // A comment resized by a handle: `hx`, `hy` the edges it moves (-1 left or top, +1
  // right or bottom, 0 neither).
  struct Resize {
    int hx = 0;
    int hy = 0;
    std::size_t page = 0;
    std::size_t index = 0;
    Vec2 start;
    bool keep_aspect = false;
    float aspect = 1;
    friend bool operator==(const Resize&, const Resize&) = default;
  };
  std::variant<Draw, Move, Resize> value;
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
  template <class T>
  T* get() {
    return std::get_if<T>(&value);
  }
  friend bool operator==(const Gesture&, const Gesture&) = default;
};

// The per-page context the comment steps and the other tools share, built for every
// painted page and frame.
struct PageCx {
  QuickTool tool;
  std::size_t page = 0;
  PageXform xform;
  const std::vector<folium_render::inspect::PageInfo>* pages = nullptr;
  const comments::CommentPrefs* prefs = nullptr;
  bool may_annotate = false;
  bool comments_hidden = false;
  const std::vector<folium_render::inspect::Annotation>* annotations = nullptr;
  // The tab's preview of a picture signature, whose picture's proportions a resize of
  // that stamp keeps; none without the Fill & Sign record.
  const drag_preview::Cache* signature_drag = nullptr;

  const folium_render::inspect::PageInfo* info() const;
  Vec2 to_screen(UserPoint p) const;
  UserPoint to_user(Vec2 s) const;
  UserRect rect_to_user(Rect r) const;
  std::vector<Rect> screen_rects(const folium_render::inspect::Annotation& a) const;
  // The topmost comment of this page within 3 pixels of the point: replies, pop-ups and
  // hidden comments are never hit.
  const folium_render::inspect::Annotation* hit(Vec2 s) const;
  // Where `a` is drawn now: after the waiting move or resize edit, or while a gesture
  // drags it to `pointer`, else its own screen rectangle.
  Rect adjusted_rect(const folium_render::inspect::Annotation& a, const Gesture* gesture,
                     std::optional<Vec2> pointer, const folium_engine::Edit* waiting) const;
  // The entry of this page's summary with that index (not a reply, not a pop-up).
  const folium_render::inspect::Annotation* find(std::size_t index) const;
};

// The point clamped into a well-formed rectangle.
Vec2 clamp_to(Rect r, Vec2 p);
// Whether grab handles are offered: drawings, stamps, rectangles, ovals, text boxes
// (not callouts).
bool resizable(const folium_render::inspect::Annotation& a);

// The eight grab handles of a rectangle as (hx, hy), in their fixed order, and a
// handle's place on the screen.
inline constexpr std::array<std::pair<int, int>, 8> kHandles{
    {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}};
inline constexpr float kGrabRadius = 7;
Vec2 handle_point(Rect r, std::pair<int, int> handle);
// The handle of the selected comment `selected` under the point, for selection mode.
std::optional<std::pair<int, int>> handle_at(const folium_render::inspect::Annotation* selected,
                                             const PageCx& cx, Vec2 point);

// A text box's user-space rectangle for its top-left corner, text and font size.
UserRect text_box_rect(UserPoint top_left, std::string_view text, double font_size);

// Whether the Fill & Sign tool takes the pointer on this page: a move or resize of its
// marks runs here, the pointer (or the press while a button is down) is on a handle of
// the selected mark, or on a mark.
bool fill_grabs(const PageCx& cx, const Gesture* gesture,
                std::optional<std::pair<std::uint64_t, std::uint64_t>> selected,
                std::optional<Vec2> place);

}  // namespace folium_ui::canvas
