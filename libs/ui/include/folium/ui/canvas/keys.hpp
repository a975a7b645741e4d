#pragma once
// The document view's own keys: zoom, page navigation and the like.

#include <cstddef>

#include "folium/ui/forward.hpp"

namespace folium_ui::canvas {

}  // namespace folium_ui::canvas
