// The combine workspace's command: showing the workspace.

#include "folium/ui/command_registry.hpp"
#include "folium/ui/combine/workspace.hpp"

namespace folium_ui {

void CombineWorkspace::register_commands(CommandRegistry& r) {
  r.add("page.combine", [this](canvas::DocView*) { show(); });
}

}  // namespace folium_ui
