// The guided actions the user saved.

#include <nlohmann/json.hpp>

#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/actions/records.hpp"
#include "folium/ui/shared/settings_registry.hpp"

namespace folium_ui::settings {

namespace {

// Declares the "actions" key, fresh as an empty array, and binds it to a writer that encodes the
// wizard's saved actions and a reader that replaces them all.
constexpr Key kActionKeys[] = {
    {.key = "actions", .fresh = "[]"},
};

}  // namespace

std::span<const Key> action_keys() { return kActionKeys; }

}  // namespace folium_ui::settings

namespace folium_ui {

// Always assigned: none without the key.
void ActionWizard::register_settings(settings::Registry& r) {
  using nlohmann::json;
  r.bind(
      "actions",
      [this] {
        json out = json::array();
        // Only the user's own actions are written; all() adds the built-in ones each time it is
        // called.
        for (const auto& a : actions()) out.push_back(actions_ui::to_json(a));
        return out;
      },
      [this](const settings::Saved& s) {
        const json* acts = s.member("actions");
        actions() =
            acts ? actions_ui::decode(*acts) : std::vector<folium_engine::actions::Action>{};
      });
}

}  // namespace folium_ui
