#pragma once
// The seam entries that the annotation library fills: the comment, stamp and link edits,
// the removal and bulk creation of links, image stamps and the Fill & Sign test.

#include "folium/engine/run_edit_features.hpp"

namespace folium_engine {

void install_annot(EditFeatures& features);

}  // namespace folium_engine
