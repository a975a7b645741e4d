// The home screen's command: pinning a folder.

#include "folium/ui/home/pinned.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/app/command_registry.hpp"

namespace folium_ui {

void register_home_commands(CommandRegistry& r) {
  r.add("file.pin_folder", [](FoliumApp& a, canvas::DocView*) { a.pinned->pin_dialog(); });
}

}  // namespace folium_ui
