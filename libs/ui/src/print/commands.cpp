// The printing command: the Print dialog for the active document.

#include "folium/ui/app/command_registry.hpp"
#include "folium/ui/print/flow.hpp"

namespace folium_ui {

void register_print_commands(CommandRegistry& r) {
  r.add("print.dialog", [](FoliumApp& app, canvas::DocView*) { print_ui::open_print(app); });
}

}  // namespace folium_ui
