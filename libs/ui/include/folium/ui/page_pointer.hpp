#pragma once
// The pointer over a page: whether the toolkit knows where it is, and whether it lies on a
// rectangle, edges included.

#include <cmath>

#include "loom/ui/gui/types.hpp"

namespace folium_ui::canvas {

// A position far off to the left is how the toolkit reports a pointer it has not seen.
inline bool known_point(loom_ui::gui::Vec2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && p.x > -1e29f;
}

inline bool on_rect(loom_ui::gui::Rect r, loom_ui::gui::Vec2 p) {
  return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

}  // namespace folium_ui::canvas
