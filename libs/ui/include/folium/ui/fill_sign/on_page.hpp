#pragma once
// Fill & Sign on the page: what a tool does with the pointer over a page (its cursor, the
// picture of a saved signature where it would go, the mark a click places), the clicks'
// results handed to the application after the page surface, and the text box typed on
// the page.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/forward.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::fill_sign {

// One page's Fill & Sign step of a frame; true when the tool used the pointer there. A
// mark of this tool under the pointer (or being moved) is left to the comment layer.
bool page_step(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
               const canvas::PageCx& cx, canvas::DocView& view);

// The results of this frame's clicks on `view`'s pages, oldest first, with their pages.
std::vector<std::pair<std::uint32_t, PageInputResult>>& waiting(loom_ui::gui::Context& ctx,
                                                               const canvas::DocView& view);

// The least width in pixels of the text box for `chars` characters of `size` points shown
// at `scale` pixels per point.
float box_width(double size, std::size_t chars, double scale);

}  // namespace folium_ui::fill_sign
