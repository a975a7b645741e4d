#pragma once
// The document view's own keys: zoom, page navigation and the like.

#include <cstddef>

namespace loom_ui::gui {
class Context;
}  // namespace loom_ui::gui

namespace folium_ui {
class FoliumApp;
}  // namespace folium_ui

namespace folium_ui::canvas {

// The application's (the composition root defines it): the keys of the tab at `tab`, drawn
// by the application's document area (DocumentArea::keys).
void shortcuts(FoliumApp& app, loom_ui::gui::Context& ctx, std::size_t tab);

}  // namespace folium_ui::canvas
