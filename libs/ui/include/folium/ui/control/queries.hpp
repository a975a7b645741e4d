#pragma once
// The widget queries of the control channel: ui.inspect lists the last pass's widget tree
// with filters, ui.click clicks a widget found by id or label (or a point), ui.focus gives
// a widget the keyboard focus. Widgets act on the queued click or focus in the next pass
// as on a person's.

#include <optional>

#include <nlohmann/json.hpp>

#include "folium/ui/control/frames.hpp"

namespace folium_ui::control {

// A widget id as a client writes it: a non-negative JSON integer, or decimal digits with
// an optional leading plus that fit in 64 bits; none for anything else.
std::optional<Id> widget_id(const nlohmann::json& value);

// One node as ui.inspect lists it.
nlohmann::json node_entry(const TreeNode& node, int depth, bool focused);

Outcome inspect(FrameShared& shared, const nlohmann::json& params);
Outcome click(FrameShared& shared, const nlohmann::json& params);
Outcome focus(FrameShared& shared, const nlohmann::json& params);

}  // namespace folium_ui::control
