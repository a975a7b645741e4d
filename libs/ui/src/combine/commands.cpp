// The combine workspace's command: showing the workspace.

#include "folium/ui/app.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_combine_commands(CommandRegistry& r) {
  r.add("page.combine", [](FoliumApp& a, canvas::DocView*) {
    a.combine->tab.open = true;
    a.combine->tab.showing = true;
    a.active_tab.reset();
  });
}

}  // namespace folium_ui
