#pragma once
// The document view's own keys: zoom, page navigation and the like.

#include <cstddef>

namespace loom_ui::gui {
class Context;
}  // namespace loom_ui::gui

namespace folium_ui::canvas {

}  // namespace folium_ui::canvas
