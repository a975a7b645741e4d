#pragma once
// The workspace modes and the tool groups as the application switches them (app/modes.cpp).

#include <string_view>

#include "folium/ui/forward.hpp"
#include "folium/ui/look/display_prefs.hpp"

namespace folium_ui {

namespace modes {

void select_mode(FoliumApp& app, Mode mode);
// With `select_group` the mode's tool group is shown as well; Read mode hides the
// inspector and leaving it brings the inspector back.
void switch_mode(FoliumApp& app, Mode mode, bool select_group);
void select_tool(FoliumApp& app, std::string_view group);

}  // namespace modes
}  // namespace folium_ui
