#pragma once
// The seam entries that the page-editing library fills: the pictures of a page and the
// colours sampled under a paragraph.

#include "folium/engine/run_edit_features.hpp"

namespace folium_engine {

void install_edit(EditFeatures& features);

}  // namespace folium_engine
