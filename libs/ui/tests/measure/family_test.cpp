// The measuring family built from fake services, with no window and no application: its
// commands choose and start the tools through the workspace alone, keep the points of each
// tab in the family's own record, and every command it declares is one the table runs.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "family_commands.hpp"
#include "fake_services.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/measure/family.hpp"
#include "screen_names.hpp"

namespace measure_family_tests {

using namespace screen_test_names;
using folium_ui::Measuring;
using folium_ui::measure_ui::Tool;

TEST(MeasureFamily, CommandsRunOnFakeServicesAlone) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  Measuring measuring(services);

  // Without a document a tool's command shows the measuring tools and arms nothing.
  EXPECT_TRUE(measuring.run("measure.area", nullptr));
  EXPECT_EQ(fake.tools, std::vector<std::string>{"measure"});
  EXPECT_EQ(fake.left_dock_shown, 1);
  EXPECT_FALSE(fake.armed_tool);
  EXPECT_FALSE(measuring.active_tool());

  // With one, a tool's command starts that tool afresh on it; the others keep the tool and
  // the points being placed.
  const DocId doc{7};
  fake.active_doc = doc;
  struct Case {
    std::string_view id;
    std::optional<Tool> started;
  } cases[] = {
      {"measure.distance", Tool{Tool::Distance}},
      {"measure.perimeter", Tool{Tool::Perimeter}},
      {"measure.area", Tool{Tool::Area}},
      {"measure.scale", std::nullopt},
      {"measure.info", std::nullopt},
      {"measure.snap", std::nullopt},
  };
  for (const Case& c : cases) {
    fake.armed_tool.reset();
    measuring.tools()[doc].points = {{1, 2}, {3, 4}};
    EXPECT_TRUE(measuring.run(c.id, nullptr)) << c.id;
    EXPECT_EQ(measuring.active_tool(), c.started) << c.id;
    EXPECT_EQ(measuring.tools()[doc].points.empty(), c.started.has_value()) << c.id;
    EXPECT_EQ(fake.tools.back(), "measure") << c.id;
  }
  EXPECT_EQ(fake.left_dock_shown, 1 + static_cast<int>(std::size(cases)));
  // Another family's tool is not a measuring tool.
  fake.armed_tool = folium_ui::canvas::QuickTool::hand();
  EXPECT_FALSE(measuring.active_tool());

  // Exporting a document the session no longer holds says so and asks for no file.
  EXPECT_TRUE(measuring.run("measure.export", nullptr));
  EXPECT_EQ(fake.notices.size(), 1u);
  EXPECT_TRUE(fake.asked.empty());

  for (std::string_view id : {"measure.calibrate", "redact.mark", ""})
    EXPECT_FALSE(measuring.run(id, nullptr)) << id;
}

TEST(MeasureFamily, DeclaredCommandsAreTableIdsWithActions) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  Measuring measuring(services);
  auto registry = folium_ui::testing::registered(measuring);
  ASSERT_EQ(Measuring::entries().size(), 7u);
  folium_ui::testing::expect_table_actions(registry, Measuring::entries());
}

}  // namespace measure_family_tests
