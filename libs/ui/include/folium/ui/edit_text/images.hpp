#pragma once
// The pictures of a page under "Edit text & images": the selection and its gesture, the
// geometry of moving and resizing a picture on screen, its context menu and the requests
// (replace, save, copy) the document area carries out after the pages are drawn.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/ui/forward.hpp"
#include "loom/ui/gui/types.hpp"

namespace folium_engine {
struct Document;
struct PageImage;
}

namespace folium_ui::edit_text_ui {

using loom_ui::gui::Rect;
using loom_ui::gui::Vec2;

// The most pictures a page outlines all at once; beyond it only the hovered and the
// selected one are outlined.
inline constexpr std::size_t kOutlineAll = 250;
// How near (px) a corner the pointer grabs it; the size of a corner square.
inline constexpr float kGrip = 8;
// The smallest factor one resize can scale a picture by.
inline constexpr float kSmallestScale = 0.05f;

// The selected picture and what the pointer does with it.
struct ImagePick {
  enum class Mode : std::uint8_t { Selected, Moving, Resizing };
  std::uint64_t page = 0;
  std::size_t index = 0;
  Vec2 press{};
  Mode mode = Mode::Selected;
  Vec2 anchor{};  // the corner opposite the grabbed one, while resizing
  friend bool operator==(const ImagePick&, const ImagePick&) = default;
};

// What the picture's context menu asks of the document area.
struct ImageRequest {
  enum class Kind : std::uint8_t { Replace, SaveAs, Copy, CopyFile };
  Kind kind = Kind::Copy;
  std::uint64_t page = 0;
  std::size_t index = 0;
  friend bool operator==(const ImageRequest&, const ImageRequest&) = default;
};

// The picture menu opened on a page.
struct ImageMenu {
  std::uint64_t page = 0;
  std::size_t index = 0;
  Vec2 at{};
  std::uint64_t opened = 0;  // the frame it opened in
  float height = 0;
};

// What one tab keeps of the pictures of its pages.
struct ImagesView {
  // Per page: the document state the list was read at, and the list (shared, so the view's
  // header needs no picture record).
  std::map<std::uint64_t,
           std::pair<std::uint64_t, std::shared_ptr<const std::vector<folium_engine::PageImage>>>>
      cache;
  std::optional<ImagePick> pick;
  std::optional<ImageMenu> menu;
  std::optional<ImageRequest> request;
};

// ---- Geometry (screen space, y down) ----

// The four corners in the order the grips are tested: top-left, top-right, bottom-left,
// bottom-right.
std::array<Vec2, 4> corners(const Rect& box);
// The corner within the grip distance of the point, in that order; none when none is.
std::optional<std::size_t> grabbed_corner(const Rect& box, Vec2 point);
// The box after a proportional resize about `anchor` with the corner grabbed at `press`
// dragged to `pointer`.
Rect resized(const Rect& box, Vec2 anchor, Vec2 press, Vec2 pointer);
// `inner` carried through the change of `from` into `to`: scaled about from's minimum corner
// and placed at to's; an extent of 0.001 px or less, or a scale that is not finite, keeps 1.
Rect carried(const Rect& inner, const Rect& from, const Rect& to);
// The common part of two boxes, empty when they do not overlap.
Rect clipped(const Rect& box, const Rect& bounds);
bool empty(const Rect& box);

// ---- The page layer ----

// Draws the pictures of one page and takes the pointer for them, over the tab's record the
// routing inputs carry (without one it does nothing); true when it used it. `text_used`:
// the text-block layer took the pointer this frame.
bool image_layer(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
                 canvas::DocView& view, bool text_used);
// Whether the pointer holds a corner of the selected picture of this page, or drags it.
bool image_grip(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn);

// ---- The menu and the requests (document area, after the pages) ----

// The proposed name of a saved picture: "Image page 3 #2.jpg".
std::string saved_image_name(std::uint64_t page, std::size_t index, const std::string& extension);

}  // namespace folium_ui::edit_text_ui
