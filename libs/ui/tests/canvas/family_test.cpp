// The document view's commands built from fake services, with no window and no application:
// each acts on the view it is handed and reaches the page tools, the quick bar, the
// inspector and the notice only through the services.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_services.hpp"
#include "family_commands.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/family.hpp"

namespace canvas_family_tests {

using folium_ui::PageTool;
using folium_ui::RightPanel;
using folium_ui::ViewCommands;
using folium_ui::canvas::Fit;
using folium_ui::canvas::PageLayout;
using folium_ui::fakes::FakeServices;

TEST(ViewFamily, LayoutCommandsChangeTheViewAndKeepItsPage) {
  struct Case {
    std::string_view id;
    PageLayout layout_before;
    bool continuous_before;
    PageLayout layout_after;
    bool continuous_after;
    std::optional<Fit> fit_after;
  } cases[] = {
      {"view.layout.two_up", PageLayout::Single, true, PageLayout::TwoUp, true, Fit::Width},
      {"view.layout.single", PageLayout::TwoUp, true, PageLayout::Single, true, Fit::Width},
      {"view.continuous", PageLayout::Single, true, PageLayout::Single, false, Fit::Width},
      {"view.fit_one_page", PageLayout::TwoUp, true, PageLayout::Single, false, Fit::Page},
      {"view.fit_width_scrolling", PageLayout::TwoUp, false, PageLayout::Single, true, Fit::Width},
  };
  for (const Case& c : cases) {
    FakeServices fake;
    folium_ui::services::Services services = fake.all();
    ViewCommands view_commands(services);
    ASSERT_TRUE(fake.open_shown(4, 2));
    auto& view = fake.the_view;
    view.layout = c.layout_before;
    view.continuous = c.continuous_before;
    view.fit = Fit::Width;
    view.scrolling.scroll_target.reset();
    EXPECT_TRUE(view_commands.run(c.id, &view)) << c.id;
    EXPECT_EQ(view.layout, c.layout_after) << c.id;
    EXPECT_EQ(view.continuous, c.continuous_after) << c.id;
    EXPECT_EQ(view.fit, c.fit_after) << c.id;
    EXPECT_EQ(view.scrolling.scroll_target, 2u) << c.id << ": the view comes back to its page";
    // Without a view (the home tab) nothing happens.
    EXPECT_TRUE(view_commands.run(c.id, nullptr)) << c.id;
  }
}

TEST(ViewFamily, PageToolsLeaveTheQuickBarsToolAndTheRestGoThroughTheServices) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  ViewCommands view_commands(services);
  ASSERT_TRUE(fake.open_shown(1, 0));
  auto& view = fake.the_view;
  fake.armed_tool = folium_ui::canvas::QuickTool::hand();

  // Marquee zoom, column select and snapshot choose the page tool alone; snapshot says how.
  struct Case {
    std::string_view id;
    PageTool tool;
    std::size_t notices;
  } cases[] = {{"view.marquee_zoom", PageTool::MarqueeZoom, 0},
               {"edit.column_select", PageTool::ColumnSelect, 0},
               {"edit.snapshot", PageTool::Snapshot, 1}};
  for (const Case& c : cases) {
    EXPECT_TRUE(view_commands.run(c.id, &view)) << c.id;
    EXPECT_EQ(fake.page_tool_chosen, c.tool) << c.id;
    EXPECT_TRUE(fake.armed_tool) << c.id << ": the quick bar's tool stays";
    EXPECT_EQ(fake.notices.size(), c.notices) << c.id;
  }
  EXPECT_EQ(fake.notices.back(), "Drag a rectangle around the area to copy");

  // A commenting tool's command chooses it on the quick bar.
  EXPECT_TRUE(view_commands.run("comment.highlight", &view));
  EXPECT_EQ(fake.quick_tools_started, std::vector<std::string>{"comment.highlight"});

  // The find opens in the view, the advanced search with the inspector's Search tab.
  EXPECT_TRUE(view_commands.run("edit.find", &view));
  ASSERT_TRUE(view.find);
  EXPECT_TRUE(fake.panels.empty());
  view.find.reset();
  EXPECT_TRUE(view_commands.run("edit.advanced_search", &view));
  ASSERT_TRUE(view.find);
  EXPECT_EQ(fake.panels, std::vector<RightPanel>{RightPanel::Search});

  // Fitting the visible content of a blank page fits its width; a view whose document is
  // gone is told.
  view.set_zoom(2.0f);
  EXPECT_TRUE(view_commands.run("view.fit_visible", &view));
  EXPECT_EQ(view.fit, Fit::Width);
  EXPECT_EQ(fake.notices.size(), 1u);
  view.doc = folium_engine::DocId(999);
  EXPECT_TRUE(view_commands.run("view.fit_visible", &view));
  ASSERT_EQ(fake.notices.size(), 2u);
  EXPECT_EQ(fake.notices.back(), "Couldn't fit the visible content: {e}");

  // Other families' commands have no action here.
  EXPECT_FALSE(view_commands.run("page.rotate", &view));
}

TEST(ViewFamily, EveryCommandIsOneTheTableRunsOnce) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  ViewCommands view_commands(services);
  auto registry = folium_ui::testing::registered(view_commands);
  std::vector<std::string_view> ids;
  for (const ViewCommands::Entry& entry : ViewCommands::entries()) {
    EXPECT_NE(folium_ui::commands::command(entry.id), nullptr) << entry.id;
    EXPECT_TRUE(registry.has_action(entry.id)) << entry.id;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), entry.id), 0) << entry.id;
    ids.push_back(entry.id);
  }
  // Every commenting tool of the quick bar is chosen by a command of the family.
  EXPECT_NE(std::find(ids.begin(), ids.end(), "comment.note"), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "comment.eraser"), ids.end());
}

}  // namespace canvas_family_tests
