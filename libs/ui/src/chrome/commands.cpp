// The window chrome's commands: the command palette and the page number box.

#include <array>

#include "folium/ui/command_registry.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/chrome/view.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {

namespace chrome {

// The table has static storage, so the returned span stays valid after the call. Each entry pairs
// a command's description with the member function that runs it.
std::span<const Chrome::Entry> Chrome::entries() {
  static constexpr std::array<Entry, 2> kEntries{{
      {{"view.palette", when::Always, "Find tools and commands…", "search", "View",
        commands::Shortcut{"K", true}},
       &Chrome::toggle_palette},
      {{"view.focus_page_input", when::Document, "Go to page…", "text-cursor-input", "View",
        commands::Shortcut{"N", true, true}},
       &Chrome::focus_page_input},
  }};
  return kEntries;
}

void Chrome::toggle_palette() { state_.palette_open = !state_.palette_open; }

// Does nothing without an active document or while the workspace has no gui context.
void Chrome::focus_page_input() {
  loom_ui::gui::Context* gui = workspace_.gui();
  if (documents_.active() && gui != nullptr) gui->request_focus(page_box_id());
}

// Passes this object along with the table, since its member pointers need a Chrome to act on.
void Chrome::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

}  // namespace chrome

}  // namespace folium_ui
