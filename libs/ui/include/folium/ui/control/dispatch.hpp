#pragma once
// The control channel's methods, answered on the UI thread: the state, the commands,
// options, opening files, quitting, the window's size and its screenshots. The workspace
// methods go to the dock command first (dock.hpp); the input methods and the widget
// queries come with the accessibility tree and answer that they are not built yet.

#include <nlohmann/json.hpp>

#include "folium/ui/control/frames.hpp"

namespace folium_ui::control {

// The outcome of one request {"method": …, "params": …}.
Outcome dispatch(FoliumApp& app, loom_ui::gui::Context& ctx, const nlohmann::json& request);

}  // namespace folium_ui::control
