#pragma once
// The seam entry that the form-data library fills: importing a data file into the fields.

#include "folium/engine/run_edit_features.hpp"

namespace folium_engine {

void install_xfdf(EditFeatures& features);

}  // namespace folium_engine
