#pragma once
// The seam entry that places a picture item of this program on a page.

#include "folium/engine/run_edit_features.hpp"

namespace folium_engine {

void install_added(EditFeatures& features);

}  // namespace folium_engine
