#pragma once
// Preparing a form as the application's forms family does it for the screens that hold
// the application: the field tools armed by their commands and Ctrl+A over the current
// page (the composition root defines them over forms/family.hpp).

#include <string_view>

#include "folium/engine/doc_id.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui {

namespace prepare {

// Arms the field tool of a "form.add." command: the form tools show, typing in a field
// ends and the notice says how to place it. False for another id.
bool start_field_tool(FoliumApp& app, std::string_view command);

// Selects every field of the current page while a form is being prepared.
void select_all(FoliumApp& app, folium_engine::DocId doc);

}  // namespace prepare
}  // namespace folium_ui
