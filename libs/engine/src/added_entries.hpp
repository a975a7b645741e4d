#pragma once
// The seam entries that add, change and delete the text boxes and pictures this program
// puts on pages.

#include "folium/engine/run_edit_features.hpp"

namespace folium_engine {

void install_added(EditFeatures& features);

}  // namespace folium_engine
