// The chrome's doors with their defaults: the window neither moves nor maximises until the
// shell says how.

#include <algorithm>

#include "folium/ui/chrome/hooks.hpp"

namespace folium_ui::chrome {

namespace {

Hooks defaults() {
  Hooks h;
  h.start_window_move = [] {};
  h.toggle_maximized = [] {};
  h.main_menu = draw_default_main_menu;
  h.checker_shown = [](folium_engine::DocId) { return false; };
  h.inspector_on_screen = [] { return true; };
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
