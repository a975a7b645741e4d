#pragma once
// The seam entries that page organisation fills: page import, a page's rotation, and the
// bookmark tree made from headings.

#include "folium/engine/run_edit_features.hpp"

namespace folium_engine {

void install_organize(EditFeatures& features);

}  // namespace folium_engine
