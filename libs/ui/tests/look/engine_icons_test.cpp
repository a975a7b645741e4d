#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "folium/engine/catalog.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/look/icons.hpp"

namespace {

// The command table and the tool catalogue name their icons by text; each name must
// be one of the drawings built into the interface, or the screen would paint the
// fallback square in its place.
std::set<std::string_view> builtin_names() {
  std::set<std::string_view> names;
  for (const auto& entry : folium_ui::icons::builtin_icons()) names.insert(entry.name);
  return names;
}

TEST(EngineIcons, EveryCommandIconIsBuiltIn) {
  const auto names = builtin_names();
  ASSERT_EQ(names.size(), 186u);
  for (const auto& c : folium_ui::commands::table())
    EXPECT_TRUE(names.contains(c.icon)) << c.id << " names icon " << c.icon;
}

TEST(EngineIcons, EveryCatalogueGroupAndToolIconIsBuiltIn) {
  const auto names = builtin_names();
  std::size_t tools = 0;
  for (const auto& g : folium_engine::catalog::TOOL_GROUPS) {
    EXPECT_TRUE(names.contains(g.icon)) << g.id << " names icon " << g.icon;
    for (const auto& s : g.sections)
      for (const auto& t : s.tools) {
        ++tools;
        EXPECT_TRUE(names.contains(t.icon)) << g.id << " / " << t.label << " names icon " << t.icon;
      }
  }
  EXPECT_EQ(tools, 147u);
}

}  // namespace
