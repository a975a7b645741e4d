#pragma once
// What the Dear ImGui context under the toolkit knows of the window and of the pointer,
// for screens that must not reach into Dear ImGui themselves.

#include <optional>

#include "loom/ui/gui/types.hpp"

namespace loom_ui::gui {

class Context;

struct WindowMetrics {
  Vec2 size;                   // the drawing area, in points
  float pixels_per_point = 1;  // as the window system reports it
};

// The window of `ctx`'s Dear ImGui context, read without changing the current context;
// none when `ctx` has no Dear ImGui context.
std::optional<WindowMetrics> window_metrics(const Context& ctx);

// The current Dear ImGui context's double-click time (seconds) and distance (points);
// none without a current context.
std::optional<double> double_click_time();
std::optional<float> double_click_distance();

// Whether one of Dear ImGui's own popups is open in the current context.
bool imgui_popup_open();

}  // namespace loom_ui::gui
