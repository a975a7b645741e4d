#pragma once
// The control channel's methods, answered on the UI thread: the state, the commands,
// options, opening files, quitting, the window's size and its screenshots. The workspace
// methods go to the dock command first (dock.hpp); the input methods queue input for the
// window's passes (input.hpp) and the widget queries read its last tree (queries.hpp).

#include <nlohmann/json.hpp>

#include "folium/ui/control/frames.hpp"

namespace folium_ui::control {

// The outcome of one request {"method": …, "params": …}.
Outcome dispatch(Window& window, loom_ui::gui::Context& ctx, FrameShared& shared,
                 const nlohmann::json& request);

}  // namespace folium_ui::control
