// The panels' dock built from fake services, with no window and no application: the dock
// command changes the dock's own state, closing the inspector on its Comments tab is
// remembered, opening it again brings the Comments tab up and queues it to the front, and
// a refused request changes nothing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "fake_services.hpp"
#include "folium/ui/panels/dock.hpp"

namespace dock_family_tests {

using folium_ui::RightPanel;
using folium_ui::docking::Dock;
using folium_ui::docking::DockState;
using folium_ui::docking::Panel;
using folium_ui::fakes::FakeServices;
using nlohmann::json;

TEST(DockFamily, TheDockCommandChangesTheDocksOwnStateThroughTheFakeServicesAlone) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  DockState state;
  Dock dock(services, state);
  ASSERT_TRUE(state.left_open);
  ASSERT_FALSE(state.right);

  const struct {
    const char* what;
    json request;
    bool left_open;
    std::optional<RightPanel> right;
    bool comments_closed;
    std::vector<Panel> reveals;
  } steps[] = {
      {"the tools dock closes", {{"operation", "close"}, {"panel", "tools"}}, false, {}, false, {}},
      {"the inspector opens on Comments, brought forward",
       {{"operation", "open"}, {"panel", "inspector"}},
       false,
       RightPanel::Comments,
       false,
       {Panel::Inspector}},
      {"closing it on Comments is remembered",
       {{"operation", "close"}, {"panel", "inspector"}},
       false,
       {},
       true,
       {Panel::Inspector}},
      {"the tools dock opens again", {{"operation", "open"}, {"panel", "tools"}}, true, {}, true,
       {Panel::Inspector}},
  };
  for (const auto& step : steps) {
    const auto answer = dock.command(false, step.request);
    ASSERT_TRUE(answer) << step.what << ": " << answer.error();
    EXPECT_EQ(state.left_open, step.left_open) << step.what;
    EXPECT_EQ(state.right, step.right) << step.what;
    EXPECT_EQ(state.comments_closed, step.comments_closed) << step.what;
    EXPECT_EQ(state.pending_reveals, step.reveals) << step.what;
    EXPECT_EQ((*answer)["docking"], folium_ui::docking::to_json(state.workspace)) << step.what;
  }

  // A request the dock refuses leaves everything as it was.
  const json before = folium_ui::docking::to_json(state.workspace);
  EXPECT_FALSE(dock.command(false, {{"operation", "spin"}, {"panel", "tools"}}));
  EXPECT_FALSE(dock.command(false, {{"operation", "open"}, {"panel", "nowhere"}}));
  EXPECT_EQ(folium_ui::docking::to_json(state.workspace), before);
  EXPECT_TRUE(state.left_open);
  EXPECT_TRUE(fake.notices.empty());
}

}  // namespace dock_family_tests
