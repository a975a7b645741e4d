#pragma once
// The control channel's methods that change the panel workspace: "ui.dock", "ui.dock.reset"
// and "ui.command" with the id "ui.dock". They go to the dock command before any other
// handler sees the request, so that a peer and the dock surface take the same road.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "folium/ui/control/frames.hpp"

namespace folium_ui::control {

/// The answer of a workspace method, or none when `method` is not one of them (or is
/// "ui.command" with another id). An error text of the dock command becomes the method's
/// error reply unchanged.
std::optional<Reply> dock_method(Window& window, std::string_view method,
                                 const nlohmann::json& params);

/// A request handler that answers the workspace methods of a request
/// {"method": …, "params": …} itself and hands every other request to `next`; without
/// `next`, other requests are answered "the control channel has no handler".
Handler with_dock_methods(Handler next);

}  // namespace folium_ui::control
