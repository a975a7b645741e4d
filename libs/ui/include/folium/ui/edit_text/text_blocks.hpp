#pragma once
// The text blocks of a page under "Edit text & images": each page's blocks read once per
// document state, their outlines and edge handles, moving a block or changing its width by
// dragging, a click opening the line editor over the block, and the host that shows the
// open editor over its page after the pages are drawn.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "folium/edit/text.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/edit_text/line_editor.hpp"
#include "folium/ui/forward.hpp"
#include "loom/ui/gui/types.hpp"

namespace folium_ui::edit_text_ui {

struct EditView;

// How far a block's screen box reaches past its text on every side.
inline constexpr float kBlockMargin = 2;
// An edge handle's width and the range of its height.
inline constexpr float kHandleWidth = 7;
inline constexpr float kHandleMin = 14;
inline constexpr float kHandleMax = 28;

// A block being moved or having its width changed, from the press on.
struct BlockDrag {
  std::size_t page = 0;
  std::size_t block = 0;
  std::uint64_t revision = 0;  // the document state at the press
  loom_ui::gui::Vec2 press{};
  LineGrab grab = LineGrab::Body;
  friend bool operator==(const BlockDrag&, const BlockDrag&) = default;
};

// What one tab keeps of the text blocks of its pages.
struct BlocksView {
  // Per page: the document state the list was read at, and the list.
  std::map<std::size_t, std::pair<std::uint64_t, std::vector<TextBlock>>> cache;
  std::optional<BlockDrag> drag;
};

// ---- Geometry (screen space, y down) ----

// A block's screen box: its bounds on the screen grown by the margin.
Rect block_screen_box(const canvas::PageXform& xform,
                      const std::vector<folium_render::inspect::PageInfo>& pages, std::size_t page,
                      const TextBlock& block);
// The box a drag by (dx, dy) shows: the body moves, an edge moves alone and stops where the
// box would become narrower than the narrowest block.
Rect dragged_box(const Rect& box, LineGrab grab, float dx, float dy);
// The left and right edge handles of a box.
std::array<Rect, 2> edge_handles(const Rect& box);
// Edges may be dragged only on an upright page.
inline bool edges_allowed(std::uint16_t rotation) { return rotation % 180 == 0; }

// ---- The page layer ----

// Draws the text blocks of one page and takes the pointer for them, over the tab's record
// the routing inputs carry (without one it does nothing); true when it used it.
// `image_grip`: the pointer holds the selected picture, which then wins.
bool text_block_layer(loom_ui::gui::Ui& ui, const canvas::RouteInput& in,
                      const canvas::PageTurn& turn, canvas::DocView& view, bool image_grip);

// ---- The document area ----

// Shows the line editor open in `edit`, the tab's record, over its page for one frame and
// carries out its closing: a discard drops it, an apply leaves its edit in the view's queued
// slot. `pages_area` is the visible rectangle of the pages; a press outside it does not
// count as leaving the editor.
void show_line_editor(loom_ui::gui::Context& ctx, canvas::DocView& view, EditView& edit,
                      const std::vector<folium_render::inspect::PageInfo>& pages, const Rect& pages_area);

}  // namespace folium_ui::edit_text_ui
