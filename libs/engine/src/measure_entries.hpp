#pragma once
// The seam entries that the measuring library fills: adding a measurement and setting a
// page's measurement scale.

#include "folium/engine/run_edit_features.hpp"

namespace folium_engine {

void install_measure(EditFeatures& features);

}  // namespace folium_engine
