#pragma once
// The pointer over a page: whether the toolkit knows where it is, whether it lies on a
// rectangle, edges included, and the frame's primary clicks as the window counts them.

#include <cmath>
#include <cstdint>

#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/types.hpp"

namespace folium_ui::canvas {

// A position far off to the left is how the toolkit reports a pointer it has not seen.
inline bool known_point(loom_ui::gui::Vec2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && p.x > -1e29f;
}

inline bool on_rect(loom_ui::gui::Rect r, loom_ui::gui::Vec2 p) {
  return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

// The primary presses and releases of the frame as the window's double-click rule counts
// them: presses within the toolkit's double-click delay and distance of the one before
// add up. Counted once per frame for the whole context.
struct FrameClicks {
  bool pressed = false;
  // The count of the press that a release of this frame ended; 0 without a release.
  std::uint32_t released_count = 0;
};
FrameClicks frame_clicks(loom_ui::gui::Context& ctx);

// The toolkit's double-click delay (seconds) and distance (points).
double double_click_delay();
float double_click_distance();

}  // namespace folium_ui::canvas
