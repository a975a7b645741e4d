#pragma once
// The tools panel's sections for added text boxes and pictures: the Format text panel,
// the Edit image section of a selected picture and the Add text help.

#include <optional>

#include "folium/edit/added.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/shared/format_panel.hpp"
#include "folium/ui/shared/panel_parts.hpp"

namespace folium_ui {
class ContentTools;
}  // namespace folium_ui

namespace folium_ui::content_ui {

// The edit group's sections for the active tab: the picture or text box it has selected,
// else (with the add-text tool) the help and the format of new boxes.
void edit_sections(ContentTools& tools, panels::Column& col, const theme::Tokens& tokens);

}  // namespace folium_ui::content_ui
