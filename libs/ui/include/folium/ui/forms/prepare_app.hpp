#pragma once
// Preparing a form as the application starts it: the field tools armed by their commands
// and the form tools with the Fields panel (forms/prepare_app.cpp).

#include <string_view>

#include "folium/engine/doc_id.hpp"

namespace folium_ui {

class FoliumApp;

namespace prepare {

// Arms the field tool of a "form.add." command: the form tools show, typing in a field
// ends and the notice says how to place it. False for another id.
bool start_field_tool(FoliumApp& app, std::string_view command);
// Shows the form tools and the Fields panel; a form without fields that may be changed
// starts with the fields detection finds.
void start_preparing(FoliumApp& app);

// Selects every field of the current page while a form is being prepared.
void select_all(FoliumApp& app, folium_engine::DocId doc);

}  // namespace prepare
}  // namespace folium_ui
