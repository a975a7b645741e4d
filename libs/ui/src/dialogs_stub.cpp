// Stand-in for the dialog host until it is built: it draws nothing.

#include "folium/ui/dialogs.hpp"

namespace folium_ui::dialogs {

void show(FoliumApp&, loom_ui::gui::Context&) {}

}  // namespace folium_ui::dialogs
