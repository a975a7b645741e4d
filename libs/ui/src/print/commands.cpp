// The printing command: the Print dialog for the active document.

#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/print/family.hpp"

namespace folium_ui {

void register_print_commands(CommandRegistry& r) {
  for (const PrintFamily::Entry& entry : PrintFamily::entries()) {
    r.add(entry.id, [action = entry.action](FoliumApp& app, canvas::DocView*) {
      (printing_of(app).*action)();
    });
  }
}

}  // namespace folium_ui
