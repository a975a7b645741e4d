#pragma once
// The interface size as the window sees it. Dear ImGui has no zoom of its own: the
// window lays out and draws each frame at its native pixels per point times the zoom
// factor taken at the start of the frame (`ui_scale::begin_frame`), so every length in
// points, text and the toolkit's own style included, comes out that much larger, and the
// fonts are built again for that scale.

#include <optional>

#include "loom/ui/gui/context.hpp"

namespace folium_ui::ui_scale {

// The physical pixels per point a frame is laid out and drawn at: the window's `native`
// pixels per point (1.0 when it is not a positive number) times the zoom factor.
float pixels_per_point(loom_ui::gui::Context& ctx, float native);

// The window's own pixels per point (the monitor's content scale), before any zoom, as
// the window shell reports it each frame; none without a window, where the frame's
// scale is taken instead.
void set_native_pixels_per_point(loom_ui::gui::Context& ctx, std::optional<float> native);
std::optional<float> native_pixels_per_point(loom_ui::gui::Context& ctx);

}  // namespace folium_ui::ui_scale
