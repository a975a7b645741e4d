// The home screen's command: pinning a folder.

#include "folium/ui/command_registry.hpp"
#include "folium/ui/home/family.hpp"

namespace folium_ui {

void HomeScreen::register_commands(CommandRegistry& r) {
  for (const Entry& entry : entries())
    r.add(entry.id, [this, action = entry.action](canvas::DocView*) { (this->*action)(); });
}

}  // namespace folium_ui
