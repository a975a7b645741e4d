#pragma once
// The view documents open with, kept between runs: the mode, the page layout, the zoom and
// whether form fields are highlighted.

#include <span>

#include "folium/ui/forward.hpp"

namespace folium_ui {
struct Preferences;
namespace canvas {
struct ViewDefaults;
}  // namespace canvas
}  // namespace folium_ui

namespace folium_ui::settings {

std::span<const Key> canvas_keys();
// Binds the keys to the preferences and the defaults a new tab's view takes.
void bind_canvas(Registry& registry, Preferences& prefs, canvas::ViewDefaults& defaults);

}  // namespace folium_ui::settings
