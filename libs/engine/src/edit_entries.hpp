#pragma once
// The seam entries that the page-editing library fills: page marks (watermarks,
// backgrounds, headers and footers), the added items it lists, flattening, replacing a
// text line, and rewriting a paragraph with the colours sampled under it.

#include "folium/engine/run_edit_features.hpp"

namespace folium_engine {

void install_edit(EditFeatures& features);

}  // namespace folium_engine
