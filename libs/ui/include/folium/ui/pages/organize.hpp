#pragma once
// The page grid of organise mode (folium_ui::canvas, drawn in the document area): its cell geometry, the rows laid out for a scroll
// position, the gap a point falls into, the move a drop makes, label fitting, the
// toolbar's texts and the frame steps that draw the grid and its toolbar.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/ui/pages/page_selection.hpp"
#include "folium/ui/shared/card_grid.hpp"
#include "loom/ui/gui/context.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::canvas {

struct DocView;
using loom_ui::gui::Rect;
using loom_ui::gui::Vec2;

inline constexpr float kGridMinScale = 0.5f;
inline constexpr float kGridMaxScale = 3.0f;
// Space above the first row.
inline constexpr float kGridTopMargin = 20;

// What the page grid keeps of a tab between frames, beside the view's organise flag: the
// card scale (0.5 … 3.0) and a scale asked for this frame (by the view's zoom keys or the
// grid's toolbar), which the control channel reports as "grid_zoom"; the grid's scroll
// offset, the card kept at its distance from the grid's top after the scale changed (page,
// offset), the pages being dragged (ascending) and the gap under files dragged in from
// outside.
struct OrganizeView {
  float grid_zoom = 1.0f;
  std::optional<float> organize_scale_request;
  float grid_scroll = 0;
  std::optional<std::pair<std::uint64_t, float>> organize_anchor;
  std::optional<std::vector<std::uint64_t>> dragged_pages;
  std::optional<std::uint64_t> file_drop_gap;
};

// The cell of every card at card scale `scale`: 146 × s + 44 by 194 × s + 88.
Vec2 card_cell(float scale);

// Where the cards of one frame go.
struct GridLayout {
  Vec2 cell;
  std::uint64_t columns = 1;
  std::uint64_t rows = 0;
  // The left edge of column 0 and the top of row 0 (below the top margin).
  float left = 0;
  float top = 0;
  // Rows laid out: [first_row, end_row).
  std::uint64_t first_row = 0;
  std::uint64_t end_row = 0;
  // The content height the scroll area reserves: the margin and every row.
  float extent = 0;
  Rect cell_rect(std::uint64_t index) const;
};
// The layout for `page_count` cards in a content column from `content_left`, `width`
// wide, whose top is at `content_top`, with the visible content range [visible_top,
// visible_bottom) measured from the content's top.
GridLayout grid_layout(float content_left, float content_top, float width, float scale,
                       std::uint64_t page_count, float visible_top, float visible_bottom);

// The move that drops `dragged` (ascending) into gap `gap`; none when nothing would move.
std::optional<folium_engine::Edit::MovePages> drop_move(const std::vector<std::uint64_t>& dragged,
                                                        std::uint64_t gap);

// The label cut to `limit` with "…" (at most 160 characters are looked at), measured
// by `width`; empty when not even "…" fits.
std::string fit_label(std::string_view label, float limit,
                      const std::function<float(std::string_view)>& width);

// "1 page" / "{n} pages", translated.
std::string pages_badge(std::size_t n);
// The toolbar's count: "Page {p} of {n}", "1 page selected" or "{n} pages selected".
std::string count_label(const std::vector<std::uint64_t>& selected, std::uint64_t page,
                        std::uint64_t page_count);
// The pages the grid's commands act on: the selection clipped to the page count, the
// current page alone when that leaves nothing.
std::vector<std::uint64_t> action_pages(const std::vector<std::uint64_t>& selected,
                                        std::uint64_t page, std::uint64_t page_count);
// The view's zoom keys in organise mode: a card scale a step larger (`step` above 0) or
// smaller (below 0) than the grid's, or the standard one (0), asked for the next frame.
void ask_grid_zoom(OrganizeView& grid, int step);
// A new card scale asked for: clamped to 0.5 … 3.0; a non-finite one keeps `old`.
float clamp_grid_scale(float old, float asked);
// The percentage shown for a card scale, rounded half to even: "100%", "62%".
std::string scale_percent(float scale);

// The blank page "Insert a blank page after the selection" makes after the last action
// page: its position and that page's box size (unrotated).
folium_engine::Edit::InsertBlankPage blank_after(
    const std::vector<std::uint64_t>& action, const std::vector<folium_render::inspect::PageInfo>& pages);

// The standard thumbnail's pixel width for a page of displayed size (w, h) when `wanted`
// thumbnails are asked for at `pixels_per_point`.
std::uint32_t standard_thumb_width(float w, float h, float pixels_per_point, std::size_t wanted);

// The organise toolbar and the grid under it, drawn into `region` for the tab showing
// `doc` (its unsaved changes marked; none when it is gone); `grid` and `range` are the
// tab's grid record and page-range row, which the pages family keeps.
void organize_area(const folium_engine::Document* doc, DocView& view, OrganizeView& grid,
                   page_selection_ui::PageSelectionInput& range,
                   const folium_render::inspect::DocInfo& info, bool can_organise,
                   bool input_free, loom_ui::gui::Ui& region, Rect area);

}  // namespace folium_ui::canvas
