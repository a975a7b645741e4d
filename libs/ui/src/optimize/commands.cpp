// The optimizing commands, not built yet.

#include <string_view>

#include "folium/ui/command_registry.hpp"

namespace folium_ui {

void register_optimize_commands(CommandRegistry& r) {
  for (std::string_view id : {"optimize.reduce", "optimize.advanced"}) r.not_built(id);
}

}  // namespace folium_ui
