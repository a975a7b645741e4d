// The printing command: the Print dialog for the active document.

#include "folium/ui/command_registry.hpp"
#include "folium/ui/print/family.hpp"

namespace folium_ui {

void PrintFamily::register_commands(CommandRegistry& r) {
  add_family_commands(r, *this, entries());
}

}  // namespace folium_ui
