// The saved guided actions in the settings.

#include "folium/ui/actions/records.hpp"

#include <string>

#include <nlohmann/json.hpp>

namespace folium_ui::actions_ui {

using folium_engine::actions::Action;
using folium_engine::actions::Step;

// Turns a saved action into JSON and back, each step as an [id, text] pair. Reading is lenient: an
// entry or step that cannot be read is skipped, and the rest of the list survives. The built_in
// flag is not written.
nlohmann::json to_json(const Action& action) {
  nlohmann::json steps = nlohmann::json::array();
  for (const auto& s : action.steps)
    steps.push_back(nlohmann::json::array({std::string(s.id()), s.has_text() ? s.text : ""}));
  return nlohmann::json{
      {"name", action.name}, {"description", action.description}, {"steps", std::move(steps)}};
}

// An entry needs a string name and a steps array; a missing description merely stays empty.
std::vector<Action> decode(const nlohmann::json& array) {
  std::vector<Action> out;
  if (!array.is_array()) return out;
  for (const auto& e : array) {
    if (!e.is_object()) continue;
    auto name = e.find("name");
    auto steps = e.find("steps");
    if (name == e.end() || !name->is_string() || steps == e.end() || !steps->is_array()) continue;
    Action action;
    action.name = name->get<std::string>();
    if (auto d = e.find("description"); d != e.end() && d->is_string())
      action.description = d->get<std::string>();
    for (const auto& s : *steps) {
      if (!s.is_array() || s.empty() || !s[0].is_string()) continue;
      const std::string text =
          s.size() > 1 && s[1].is_string() ? s[1].get<std::string>() : std::string();
      // An id that yields no step drops that step alone, so an action can come back shorter, or
      // even with no steps.
      if (auto step = Step::from_id(s[0].get_ref<const std::string&>(), text))
        action.steps.push_back(std::move(*step));
    }
    out.push_back(std::move(action));
  }
  return out;
}

}  // namespace folium_ui::actions_ui
