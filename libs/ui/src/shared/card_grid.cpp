// Where a drop between a grid's cards lands.

#include "folium/ui/shared/card_grid.hpp"

#include <cmath>
#include <limits>

namespace folium_ui::canvas {

std::optional<std::uint64_t> drop_gap(std::span<const GridCard> cards, loom_ui::gui::Vec2 point) {
  std::optional<std::size_t> best;
  float best_d = 0;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const loom_ui::gui::Rect& r = cards[i].rect;
    float d = std::numeric_limits<float>::infinity();
    if (r.x0 <= r.x1 && r.y0 <= r.y1) {
      const float dx = point.x < r.x0 ? r.x0 - point.x : point.x > r.x1 ? point.x - r.x1 : 0;
      const float dy = point.y < r.y0 ? r.y0 - point.y : point.y > r.y1 ? point.y - r.y1 : 0;
      d = dx * dx + dy * dy;
    }
    // The total order of floats: a NaN distance never beats a number.
    if (!best || (!std::isnan(d) && (std::isnan(best_d) || d < best_d))) {
      best = i;
      best_d = d;
    }
  }
  if (!best) return std::nullopt;
  const loom_ui::gui::Rect& r = cards[*best].rect;
  return point.x < (r.x0 + r.x1) / 2 ? cards[*best].page : cards[*best].page + 1;
}

}  // namespace folium_ui::canvas
