#pragma once
// Selecting several page objects of one page under "Edit text & images" (Shift-, Ctrl- or
// command-clicks, or a marquee over empty page space) and moving them together with one
// drag, which ends in one "Move objects" edit. Plain clicks stay with single-object editing.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "folium/edit/objects.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/forward.hpp"
#include "loom/ui/gui/input.hpp"
#include "loom/ui/gui/types.hpp"

namespace folium_ui::object_ui {

using Object = folium_edit::objects::EditableObject;
using Inventory = std::expected<std::vector<Object>, folium_engine::EditError>;
using loom_ui::gui::Rect;
using loom_ui::gui::Vec2;

inline constexpr std::size_t kMaxSelected = 1000;
inline constexpr std::size_t kCachedPages = 8;
// How far outside its box an object still takes a press, and how far the pointer must
// travel before a marquee selects or a move moves.
inline constexpr float kHitSlack = 2;
inline constexpr float kDragThreshold = 3;
// How far the frame around a group lies outside its objects.
inline constexpr float kGroupGap = 4;

// A drag under way: a marquee (`box`), started with a modifier (`additive`), or a move.
struct ObjectDrag {
  Vec2 start{};
  Vec2 current{};
  bool box = false;
  bool additive = false;
};

struct ObjectSelection {
  // The document state the cache and the selection belong to.
  std::optional<std::uint64_t> generation;
  bool active = false;
  std::size_t page = 0;
  // A modified press held back while typing was pending: its page, and whether the button
  // was still down when last seen, so that its release is held back too.
  std::optional<std::size_t> pending_modifier_press;
  bool pending_press_down = false;
  std::vector<Object> selected;
  // The selection at its new place after a move, until the document has changed.
  std::optional<std::vector<Object>> moved;
  std::optional<std::string> notice;
  std::map<std::size_t, Inventory> cache;
  std::optional<ObjectDrag> drag;
  // Set while a press is held back from single-object editing, which then keeps its focus.
  bool switching = false;
};

// Ends the selection; the cache, the notice and the document state stay.
void clear(ObjectSelection& selection);
// The page's objects (or why it has none), read once per page and document state; a ninth
// page empties the cache first.
Inventory inventory(ObjectSelection& selection, const folium_engine::Document& doc,
                    std::size_t page);
// Whether Shift, Ctrl or the command key accompanies this frame's press.
bool modified(const loom_ui::gui::FrameInput& input);

// ---- Geometry (screen space, y down) ----

// Each object's box on the screen.
std::vector<Rect> screen_boxes(const canvas::PageXform& xform,
                               const std::vector<folium_render::inspect::PageInfo>& pages,
                               std::size_t page, const std::vector<Object>& objects);
// The object a press at `at` takes: added items first, then text blocks, then images;
// within a kind the last listed first.
std::optional<std::size_t> hit(const std::vector<Object>& objects, const std::vector<Rect>& boxes,
                               Vec2 at);
// The union of boxes; an empty list gives an inverted rectangle.
Rect bounds(const std::vector<Rect>& boxes);

// ---- Gestures ----

// Adds the object, or removes it when it is selected; a full selection refuses new ones.
void toggle(ObjectSelection& selection, const Object& object);
// Ends a marquee over the page's objects: a box taller and wider than the threshold adds
// what it touches, clipped to the page rectangle.
void release_box(ObjectSelection& selection, const std::vector<Object>& objects,
                 const std::vector<Rect>& boxes, const Rect& page_rect);
// Ends a move: past the threshold and with no edit waiting, the offset in user space and
// the edit that moves the selection; the moved preview is kept for re-finding.
std::optional<folium_engine::Edit> release_move(ObjectSelection& selection,
                                                const folium_engine::Document& doc,
                                                const canvas::PageXform& xform, Vec2 end,
                                                bool edit_waiting);
// After the document changed: the cache goes and moved objects are found again in the
// fresh listing (same kind, label and text, each side within 0.01), else the selection ends.
void prepare(ObjectSelection& selection, const folium_engine::Document& doc,
             std::uint64_t generation);
// Ends single-object editing: no selected added item (through the routing inputs) or
// picture, no line editor, no drag.
void leave_single(const canvas::RouteInput& in, edit_text_ui::EditView& edit);

// ---- The page ----

// The object-selection step of one page, over the tab's record the routing inputs carry
// (without one it does nothing); true when it used the pointer.
bool page_step(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
               canvas::DocView& view);
// The selected objects' frames, the group frame and the marquee over one page.
void page_overlay(loom_ui::gui::Ui& ui, const canvas::RouteInput& in,
                  const canvas::PageTurn& turn);

// The tool panel's lines: the count with how to move, or how to select several.
std::vector<std::string> hint_lines(const ObjectSelection& selection);

}  // namespace folium_ui::object_ui
