// The panel workspace's settings: the docking layout, and whether the tools panel is
// open and which inspector tab shows, which count only with a layout that was accepted.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "folium/ui/app.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/app/settings.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

void read_docking(FoliumApp& app, const Saved& saved) {
  const json* d = saved.member("docking");
  if (d == nullptr) return;
  // The workspace's reader fills missing members from the default workspace and
  // refuses a layout its checker does not accept; the refusal text is dropped.
  auto ws = docking::read_workspace_value(*d);
  if (!ws) return;
  app.workspace = std::move(*ws);
  if (auto open = read::boolean(saved.member("docking_left_open"))) {
    app.docking_left_open = *open;
  } else {
    const auto panels = app.workspace.layout.panels();
    app.docking_left_open = std::ranges::any_of(
        panels, [](const docking::Panel* p) { return *p == docking::Panel::Tools; });
  }
  app.docking_right.reset();
  if (auto name = read::enum_name(saved.member("docking_right")))
    app.docking_right = RightPanel::parse(*name);
}

constexpr Setting kPanelSettings[] = {
    {.key = "docking",
     .fresh = "",
     .write = [](const FoliumApp& a) { return docking::to_json(a.workspace); },
     .read = read_docking},
    {.key = "docking_left_open",
     .fresh = "true",
     .write = [](const FoliumApp& a) { return json(a.docking_left_open); }},
    {.key = "docking_right",
     .fresh = "null",
     .write =
         [](const FoliumApp& a) {
           return a.docking_right ? json(std::string(a.docking_right->name())) : json(nullptr);
         }},
};

}  // namespace

void register_panels(Registry& registry) { registry.add(kPanelSettings); }

}  // namespace folium_ui::settings
