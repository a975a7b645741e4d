#pragma once
// The toolkit's style slots that Dear ImGui 1.86 lacks: timing of animations and
// scrolling, the wheel's line distance and the tooltip delay, one set for the light and
// one for the dark theme.

namespace loom_ui::gui {

struct UiStyle {
  float animation_time = 0.1f;        // seconds of a widget's eased change
  float scroll_duration_min = 0.05f;  // seconds, the shortest scroll animation
  float scroll_duration_max = 0.25f;  // seconds, the longest
  float scroll_speed = 1000.0f;       // points per second of an animated scroll
  float wheel_line_points = 100.0f;   // points one wheel line scrolls
  float tooltip_delay = 0.5f;         // seconds of hovering before a tooltip
};

enum class Theme { Light, Dark };

}  // namespace loom_ui::gui
