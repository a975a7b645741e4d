// The panel workspace's settings: the docking layout, and whether the tools panel is
// open and which inspector tab shows, which count only with a layout that was accepted.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "folium/ui/app/settings.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/panels/docking.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

void read_docking(FoliumApp& app, const Saved& saved) {
  docking::DockState& dock = dock_of(app).state();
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

constexpr Setting kPanelSettings[] = {
    {.key = "docking",
     .fresh = "",
     .write = [](const FoliumApp& a) { return docking::to_json(dock_of(a).state().workspace); },
     .read = read_docking},
    {.key = "docking_left_open",
     .fresh = "true",
     .write = [](const FoliumApp& a) { return json(dock_of(a).state().left_open); }},
    {.key = "docking_right",
     .fresh = "null",
     .write =
         [](const FoliumApp& a) {
           const auto& right = dock_of(a).state().right;
           return right ? json(std::string(right->name())) : json(nullptr);
         }},
};

}  // namespace

void register_panels(Registry& registry) { registry.add(kPanelSettings); }

}  // namespace folium_ui::settings
