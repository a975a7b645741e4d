// The measuring commands, not built yet.

#include <string_view>

#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_measure_commands(CommandRegistry& r) {
  for (std::string_view id : {"measure.distance", "measure.perimeter", "measure.area",
                              "measure.scale", "measure.info", "measure.snap", "measure.export"})
    r.not_built(id);
}

}  // namespace folium_ui
