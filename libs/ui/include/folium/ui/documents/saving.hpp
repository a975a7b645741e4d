#pragma once
// Saving documents and writing prepared files as the application does it
// (documents/saving.cpp).

#include <cstddef>
#include <string>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/ui/documents/closing.hpp"

namespace folium_ui {

namespace saving {

}  // namespace saving
}  // namespace folium_ui
