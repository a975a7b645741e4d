#pragma once
// The seam entries that the annotation library fills: placing and turning image stamps.

#include "folium/engine/run_edit_features.hpp"

namespace folium_engine {

void install_annot(EditFeatures& features);

}  // namespace folium_engine
