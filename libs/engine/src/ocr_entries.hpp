#pragma once
// The seam entry that the text-recognition library fills: the invisible text layer.

#include "folium/engine/run_edit_features.hpp"

namespace folium_engine {

void install_ocr(EditFeatures& features);

}  // namespace folium_engine
