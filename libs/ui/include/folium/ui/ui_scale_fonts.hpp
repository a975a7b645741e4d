#pragma once
// The interface size as the fonts see it. A zoom taken at the start of a frame
// (`ui_scale::begin_frame`) also scales the toolkit's style from its saved base, so
// zooming in and out again never drifts through rounding.

#include "loom/ui/gui/context.hpp"

namespace folium_ui::ui_scale {

// The pixels per point the fonts are built for: the window's times the zoom factor, so
// a changed interface size builds the atlas again at the new size.
float font_pixels_per_point(loom_ui::gui::Context& ctx, float pixels_per_point);

}  // namespace folium_ui::ui_scale
