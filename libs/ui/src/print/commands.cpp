// The printing command: the Print dialog for the active document.

#include "folium/ui/command_registry.hpp"
#include "folium/ui/print/family.hpp"

namespace folium_ui {

void PrintFamily::register_commands(CommandRegistry& r) {
  for (const Entry& entry : entries())
    r.add(entry.id, [this, action = entry.action](canvas::DocView*) { (this->*action)(); });
}

}  // namespace folium_ui
