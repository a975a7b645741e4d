// The printing command, not built yet.

#include <string_view>

#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_print_commands(CommandRegistry& r) {
  for (std::string_view id : {"print.dialog"}) r.not_built(id);
}

}  // namespace folium_ui
