#pragma once
// What the inspector's page panel asks of the active tab's view, wired by the application.

#include "folium/ui/forward.hpp"

namespace folium_ui::panels {
struct PanelsView;
}  // namespace folium_ui::panels

namespace folium_ui {

// Installs the inspector's hooks onto the view of the active tab `documents` gives (once).
void install_view_hooks(panels::PanelsView& hooks, services::Documents& documents);

}  // namespace folium_ui
