// The guided actions the user saved.

#include <nlohmann/json.hpp>

#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/actions/records.hpp"
#include "folium/ui/app/settings.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

json write_actions(const FoliumApp& app) {
  json out = json::array();
  for (const auto& a : action_wizard_of(app).actions()) out.push_back(actions_ui::to_json(a));
  return out;
}

constexpr Setting kActionSettings[] = {
    // Always assigned: none without the key.
    {.key = "actions",
     .fresh = "[]",
     .write = write_actions,
     .read =
         [](FoliumApp& a, const Saved& s) {
           const json* acts = s.member("actions");
           action_wizard_of(a).actions() =
               acts ? actions_ui::decode(*acts) : std::vector<folium_engine::actions::Action>{};
         }},
};

}  // namespace

void register_actions(Registry& registry) { registry.add(kActionSettings); }

}  // namespace folium_ui::settings
