#pragma once
// The page choosers' selectable choices of which pages to act on, by odd or even number
// and by orientation, for the rotate dialog and the page grid.

#include <string_view>

#include "folium/engine/combine.hpp"
#include "folium/ui/look/widgets.hpp"

namespace folium_ui::dialogs {

// The choice's label in the user's language ("Even Pages Only", "Portrait Pages", ...).
std::string_view choice_label(folium_engine::PageParity choice);
std::string_view choice_label(folium_engine::PageOrientation choice);

// A row showing the choice's label, selected while `value` is `choice`; a click on it, or
// an activation request for it from the accessibility interface, sets `value` to the
// choice when it differs and the response reports the change.
widgets::Response page_choice(widgets::Ui& ui, widgets::Rect rect,
                              folium_engine::PageParity& value, folium_engine::PageParity choice);
widgets::Response page_choice(widgets::Ui& ui, widgets::Rect rect,
                              folium_engine::PageOrientation& value,
                              folium_engine::PageOrientation choice);

}  // namespace folium_ui::dialogs
