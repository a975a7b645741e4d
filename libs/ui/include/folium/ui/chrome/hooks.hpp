#pragma once
// The doors the window chrome goes through for what lives elsewhere: the window shell's
// move and maximise, the Menu popup and what the rail asks of the inspector.
// Each has a plain default; the owner of the operation installs the real one.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/chrome/family.hpp"

namespace loom_ui::gui {
class Painter;
}  // namespace loom_ui::gui

namespace folium_ui::chrome {

struct Hooks {
  // The window shell: start moving the window with the pointer; flip maximised.
  std::function<void()> start_window_move;
  std::function<void()> toggle_maximized;
  // The Menu popup's body below the Menu button; clears `open` once a choice was run.
  std::function<void(loom_ui::gui::Context&, Chrome&, loom_ui::gui::Rect button,
                     theme::Color heading, bool& open)>
      main_menu;
  // Whether a point lies on the Menu popup drawn this frame.
  std::function<bool(loom_ui::gui::Context&, loom_ui::gui::Vec2)> main_menu_contains;
  // Whether an accessibility check of this document has a result; whether the workspace
  // shows the inspector.
  std::function<bool(folium_engine::DocId)> checker_shown;
  std::function<bool()> inspector_on_screen;
};
Hooks& hooks();

// The Menu popup below its button, holding `main_menu`; a choice clears `open`.
void draw_default_main_menu(loom_ui::gui::Context& ctx, Chrome& chrome, loom_ui::gui::Rect button,
                            theme::Color heading, bool& open);
bool default_main_menu_contains(loom_ui::gui::Context& ctx, loom_ui::gui::Vec2 p);

// Fades what was painted through `painter` from vertex `start` on: the look of a
// disabled group.
void fade_since(loom_ui::gui::Painter painter, int start);

// The label a tab shows for its inputs (shortened, and squeezed when asked).
std::string tab_label_for(loom_ui::gui::Context& ctx, const TabInput& in);

}  // namespace folium_ui::chrome
