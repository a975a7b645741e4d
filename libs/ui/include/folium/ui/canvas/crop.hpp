#pragma once
// The crop tool on the page: a rectangle dragged on one page becomes that page's crop box,
// and a double-click on a page asks for the page-boxes dialog.

#include <cstddef>
#include <utility>
#include <vector>

#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/canvas/routing.hpp"

namespace folium_ui::canvas::crop {

// The user-space point under a screen point of page `page`: the view rotation undone, the
// page's own /Rotate undone, then placed in its visible box. `page` must be below
// `pages.size()`. Sizes are floored at 0.001, so an empty box never divides by zero.
std::pair<double, double> to_user(const PageXform& xf,
                                  const std::vector<folium_render::inspect::PageInfo>& pages,
                                  std::size_t page, Vec2 point);

// The crop tool's turn on one page; true when it used the pointer. Over the page it shows
// the crosshair (the not-allowed cursor when the document may not change its pages, and
// then nothing else happens); while a drag runs it shades the page outside the selection
// and outlines it; a selection of at least 4 × 4 points becomes the "Crop page" edit in the
// view's queued edit; a double-click makes the page current and raises
// `ToolState::page_boxes_wanted`.
bool crop_page(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view);

// The signature-area tool's turn on one page, drawn as the crop selection is: a rectangle
// of at least 4 × 4 points becomes `ToolState::sign_area_request` in user space.
bool sign_area_page(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view);

// The marquee zoom and snapshot tools' turn on one page: the rectangle is outlined while it
// is dragged, kept inside the page, and left in `ToolState::marquee_pick` when released,
// however small; a click without a drag leaves an empty rectangle at the pointer.
bool marquee_page(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view);

}  // namespace folium_ui::canvas::crop
