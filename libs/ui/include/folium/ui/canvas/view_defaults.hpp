#pragma once
// The application's view defaults, which the canvas's settings read and write.

#include "folium/ui/view_defaults.hpp"

namespace folium_ui {
class FoliumApp;
}  // namespace folium_ui

namespace folium_ui::canvas {

// The application's, which the canvas's settings read and write (the composition root
// defines them).
ViewDefaults& view_defaults_of(FoliumApp& app);
const ViewDefaults& view_defaults_of(const FoliumApp& app);

}  // namespace folium_ui::canvas
