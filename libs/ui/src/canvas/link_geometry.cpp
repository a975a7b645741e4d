/*
 * Turns a screen point into the page's own user-space coordinates, giving nothing when the page
 * index is out of range or the page's box or size can't be used.
 */
#include "folium/ui/canvas/link_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace folium_ui::link_ui {

std::optional<std::pair<double, double>> to_user(
    const canvas::PageXform& xf, const std::vector<folium_render::inspect::PageInfo>& pages,
    std::size_t page, canvas::Vec2 point) {
  if (page >= pages.size()) return std::nullopt;
  const auto& info = pages[page];
  const auto& box = info.visible_box;
  const double box_w = static_cast<double>(box[2]) - box[0];
  const double box_h = static_cast<double>(box[3]) - box[1];
  const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  // This also refuses NaN, infinite and inverted extents.
  if (!positive(box_w) || !positive(box_h) || !positive(info.size[0]) || !positive(info.size[1]))
    return std::nullopt;
  // In the view's space (the screen rectangle normalised, the view rotation undone), then as
  // fractions of the displayed page.
  const canvas::Vec2 v = xf.screen_to_view(point);
  const double across = v.x / std::max(static_cast<double>(info.size[0]), 0.001);
  const double down = v.y / std::max(static_cast<double>(info.size[1]), 0.001);
  const auto [u, w] = folium_render::inspect::unturned_fraction(across, down, info.rotation);
  // The fraction counts down from the top while user space counts up: in a box 0, 0, 600, 800 the
  // fractions 0.5 and 0.25 give (300, 600).
  return std::pair{box[0] + u * box_w, box[3] - w * box_h};
}

}  // namespace folium_ui::link_ui
