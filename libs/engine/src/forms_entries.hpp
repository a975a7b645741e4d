#pragma once
// The seam entries that the forms library fills: filling a field, clearing the form,
// applying the field changes of a script run, creating, changing, duplicating and deleting
// fields, button icons, the tab order and field and document scripts.

#include "folium/engine/run_edit_features.hpp"

namespace folium_engine {

void install_forms(EditFeatures& features);

}  // namespace folium_engine
