// The chrome's doors with their defaults: a tab closes through the application's close;
// the window neither moves nor maximises until the shell says how.

#include <algorithm>

#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/chrome/hooks.hpp"

namespace folium_ui::chrome {

namespace {

Hooks defaults() {
  Hooks h;
  h.close_tab = [](FoliumApp& app, std::size_t index) { closing_of(app).close_tab(index); };
  h.start_window_move = [] {};
  h.toggle_maximized = [] {};
  h.main_menu = draw_default_main_menu;
  h.checker_shown = [](const FoliumApp&, folium_engine::DocId) { return false; };
  h.inspector_on_screen = [](const FoliumApp&) { return true; };
  h.main_menu_contains = default_main_menu_contains;
  return h;
}

}  // namespace

void fade_since(loom_ui::gui::Painter painter, int start) { painter.fade_since(start, 0.4f); }

Hooks& hooks() {
  static Hooks h = defaults();
  return h;
}

}  // namespace folium_ui::chrome
