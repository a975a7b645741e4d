#pragma once
// The Format text panel: the font, size, weight, slant, alignment and colour of a text,
// shown for an added text box and for a line being edited alike.

#include <optional>

#include "folium/edit/added.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/shared/panel_parts.hpp"

namespace folium_ui {

// Family, size, bold, italic, alignment and colour of `current`, from the column's `y`;
// the edited copy when any of them changed.
std::optional<folium_edit::added::TextContent> format_panel(
    panels::Column& col, const theme::Tokens& tokens,
    const folium_edit::added::TextContent& current);

}  // namespace folium_ui
