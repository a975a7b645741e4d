// The added-content family built from fake services, with no window and no application:
// its commands choose the page tools and remove marks through the services alone, and a
// picture is asked for within its bound and refused when it can't be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "family_commands.hpp"
#include "fake_services.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/content/family.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/documents/opening.hpp"
#include "screen_names.hpp"

namespace content_family_tests {

using namespace screen_test_names;
using folium_ui::ContentTools;
using folium_ui::PageTool;

TEST(ContentFamily, CommandsRunOnFakeServicesAlone) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  ContentTools content(services);

  struct Case {
    std::string_view id;
    PageTool tool;
    std::vector<std::string> notices;
  } tools[] = {
      {"edit.text", PageTool::AddText, {}},
      {"edit.edit_text", PageTool::EditText, {"Click text or an image to edit it"}},
  };
  for (const Case& c : tools) {
    fake.notices.clear();
    fake.tools.clear();
    EXPECT_TRUE(content.run(c.id, nullptr)) << c.id;
    EXPECT_EQ(fake.page_tool_chosen, c.tool) << c.id;
    EXPECT_EQ(fake.tools, std::vector<std::string>{"edit"}) << c.id;
    EXPECT_EQ(fake.notices, c.notices) << c.id;
  }

  const std::pair<std::string_view, folium_edit::MarkKind> removals[] = {
      {"edit.header_footer.remove", folium_edit::MarkKind::HeaderFooter},
      {"edit.watermark.remove", folium_edit::MarkKind::Watermark},
      {"edit.background.remove", folium_edit::MarkKind::Background},
  };
  for (const auto& [id, kind] : removals) {
    fake.applied.clear();
    EXPECT_TRUE(content.run(id, nullptr)) << id;
    ASSERT_EQ(fake.applied.size(), 1u) << id;
    const auto* remove = fake.applied[0].get_if<Edit::RemoveMarks>();
    ASSERT_NE(remove, nullptr) << id;
    EXPECT_EQ(remove->kind, kind) << id;
  }

  // The marks' dialogs are not this object's.
  for (std::string_view id : {"edit.watermark", ""})
    EXPECT_FALSE(content.run(id, nullptr)) << id;

  folium_ui::dialogs::DraftStore drafts;
  auto registry = folium_ui::testing::registered(content, drafts);
  folium_ui::testing::expect_table_actions(registry, ContentTools::entries());
}

TEST(ContentFamily, APictureIsAskedForWithinItsBound) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  ContentTools content(services);

  EXPECT_TRUE(content.run("edit.image", nullptr));
  ASSERT_EQ(fake.asked.size(), 1u);
  EXPECT_EQ(fake.asked[0].limit, folium_ui::content_ui::kMaxPictureBytes);
  ASSERT_TRUE(fake.answer);
  // A file past the bound is told and adds nothing.
  fake.answer("/photos/big.png", std::unexpected(folium_ui::files::ReadFailure::of(folium_ui::files::ReadFailureKind::TooLarge)));
  EXPECT_EQ(fake.notices, std::vector<std::string>{"Couldn't read {name}: {e}"});
  // A read file without a document to go into adds nothing either.
  fake.answer("/photos/small.png", std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_TRUE(fake.applied.empty());
}

}  // namespace content_family_tests
