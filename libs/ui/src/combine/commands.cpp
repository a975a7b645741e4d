// The combine workspace's command: showing the workspace.

#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/combine/workspace.hpp"

namespace folium_ui {

void register_combine_commands(CommandRegistry& r) {
  r.add("page.combine", [](FoliumApp& a, canvas::DocView*) { combine_of(a).show(); });
}

}  // namespace folium_ui
