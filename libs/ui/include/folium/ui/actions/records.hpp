#pragma once
// The guided actions the user saved, in the settings.

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "folium/engine/actions.hpp"

namespace folium_ui::actions_ui {

// The settings form of a saved action: {"description", "name", "steps"}, each step the
// pair [id, text] ("" for kinds without a text).
nlohmann::json to_json(const folium_engine::actions::Action& action);
// The saved actions of the settings' "actions" array: elements without a string name or
// a steps array are skipped, steps that are not [known id, ...] are dropped.
std::vector<folium_engine::actions::Action> decode(const nlohmann::json& array);

}  // namespace folium_ui::actions_ui
