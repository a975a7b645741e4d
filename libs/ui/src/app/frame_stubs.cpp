// The frame's stages whose operations are not built yet, one small function each, so
// that each can be replaced where its operation arrives: the answers neutral (no unsaved
// work, typing always committed), the rest doing nothing.

#include "folium/ui/app.hpp"
#include "folium/ui/look/ui_scale.hpp"

namespace folium_ui {

void FoliumApp::complete_grid_drop() {}


}  // namespace folium_ui
