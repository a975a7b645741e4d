// The comparing command, not built yet.

#include <string_view>

#include "folium/ui/command_registry.hpp"

namespace folium_ui {

void register_compare_commands(CommandRegistry& r) {
  for (std::string_view id : {"doc.compare"}) r.not_built(id);
}

}  // namespace folium_ui
