// The panel workspace's settings: the docking layout, and whether the tools panel is
// open and which inspector tab shows, which count only with a layout that was accepted.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "folium/ui/shared/settings_registry.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/panels/docking.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

void read_docking(docking::DockState& dock, const Saved& saved) {
  const json* d = saved.member("docking");
  if (d == nullptr) return;
  // The workspace's reader fills missing members from the default workspace and
  // refuses a layout its checker does not accept; the refusal text is dropped.
  auto ws = docking::read_workspace_value(*d);
  if (!ws) return;
  dock.workspace = std::move(*ws);
  if (auto open = read::boolean(saved.member("docking_left_open"))) {
    dock.left_open = *open;
  } else {
    const auto panels = dock.workspace.layout.panels();
    dock.left_open = std::ranges::any_of(
        panels, [](const docking::Panel* p) { return *p == docking::Panel::Tools; });
  }
  dock.right.reset();
  if (auto name = read::enum_name(saved.member("docking_right")))
    dock.right = RightPanel::parse(*name);
}

constexpr Key kPanelKeys[] = {
    {.key = "docking", .fresh = ""},
    {.key = "docking_left_open", .fresh = "true"},
    {.key = "docking_right", .fresh = "null"},
};

}  // namespace

std::span<const Key> panel_keys() { return kPanelKeys; }

}  // namespace folium_ui::settings

namespace folium_ui::docking {

// The docking layout's reader reads the two keys after it too.
void Dock::register_settings(settings::Registry& r) {
  using nlohmann::json;
  r.bind(
      "docking", [this] { return to_json(state_.workspace); },
      [this](const settings::Saved& s) { settings::read_docking(state_, s); });
  r.bind("docking_left_open", [this] { return json(state_.left_open); });
  r.bind("docking_right",
         [this] { return state_.right ? json(std::string(state_.right->name())) : json(nullptr); });
}

}  // namespace folium_ui::docking
