// The home screen's command: pinning a folder.

#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/home/family.hpp"

namespace folium_ui {

void register_home_commands(CommandRegistry& r) {
  for (const HomeScreen::Entry& entry : HomeScreen::entries()) {
    r.add(entry.id, [action = entry.action](FoliumApp& app, canvas::DocView*) {
      (home_of(app).*action)();
    });
  }
}

}  // namespace folium_ui
