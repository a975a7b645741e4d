#pragma once
// Where a link drawn on the screen lands on its page: a screen point of a painted page in
// the page's PDF user space, shared by the link tool on the page and the link dialog.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/page_view.hpp"

namespace folium_ui::link_ui {

// The user-space point (x, y) of `point` on page `page` painted at `xf`: the screen
// fractions of the page's rectangle with the view rotation undone, rescaled from the
// view's size to the page's displayed size, the page's own rotation undone, then placed in
// its visible box. None for a page past the list, or one whose box or displayed size is
// not a positive finite area (nothing sensible can be drawn there).
std::optional<std::pair<double, double>> to_user(
    const canvas::PageXform& xf, const std::vector<folium_render::inspect::PageInfo>& pages,
    std::size_t page, canvas::Vec2 point);

}  // namespace folium_ui::link_ui
