// The home screen's command: pinning a folder.

#include "folium/ui/command_registry.hpp"
#include "folium/ui/home/family.hpp"

namespace folium_ui {

void HomeScreen::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

}  // namespace folium_ui
