// The pages family built from fake services, with no window and no application: its
// commands reach the document only through the services' one road for edits, and every
// command it declares is one the table runs.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "family_commands.hpp"
#include "fake_services.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/pages/page_dialogs.hpp"
#include "folium/ui/pages/number_pages.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "screen_names.hpp"

namespace pages_family_tests {

using namespace screen_test_names;
using folium_ui::PageCommands;
using folium_ui::PageTool;

TEST(PagesFamily, DeletingRunsOnTheDocumentAndTheOnlyPageIsRefused) {
  struct Case {
    const char* name;
    int pages;
    std::vector<std::uint64_t> selected;
    std::size_t left;  // pages the document keeps
    bool refused;
  } cases[] = {
      {"the current page of two", 2, {}, 1, false},
      {"the selection of three", 3, {0, 2}, 1, false},
      {"the only page", 1, {}, 1, true},
      {"every page", 2, {1, 0}, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServices fake;
    fake.on_session = true;
    ASSERT_TRUE(fake.open_shown(c.pages, 0));
    fake.the_view.selected_pages = c.selected;
    folium_ui::services::Services services = fake.all();
    folium_ui::dialogs::DraftStore drafts;
    PageCommands pages(services, drafts);

    EXPECT_TRUE(pages.run("page.delete", &fake.the_view));
    const folium_engine::Document* doc = fake.document(*fake.active_doc);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->info.pages.size(), c.left);
    if (c.refused) {
      EXPECT_TRUE(fake.applied.empty());
      ASSERT_EQ(fake.refused.size(), 1u);
      EXPECT_NE(fake.refused[0].message().find("at least one page"), std::string::npos)
          << fake.refused[0].message();
    } else {
      ASSERT_EQ(fake.applied.size(), 1u);
      EXPECT_NE(fake.applied[0].get_if<Edit::DeletePages>(), nullptr);
      EXPECT_TRUE(fake.refused.empty());
    }
  }
}

TEST(PagesFamily, CommandsOpenTheirDialogsAndToolsThroughTheServices) {
  FakeServices fake;
  ASSERT_TRUE(fake.open_shown(4, 2));
  fake.the_view.selected_pages = {3, 1};
  folium_ui::services::Services services = fake.all();
  folium_ui::dialogs::DraftStore drafts;
  PageCommands pages(services, drafts);

  // Numbering takes the selection's span into its draft.
  EXPECT_TRUE(pages.run("page.number", &fake.the_view));
  EXPECT_EQ(fake.dialog, DialogId{"NumberPages"});
  const auto* numbering = drafts.get<folium_ui::dialogs::NumberDraft>(DialogId{"NumberPages"});
  ASSERT_NE(numbering, nullptr);
  EXPECT_EQ(numbering->from, 2u);
  EXPECT_EQ(numbering->to, 4u);
  // Cropping is a page tool and says how to use it.
  EXPECT_TRUE(pages.run("page.crop", &fake.the_view));
  EXPECT_EQ(fake.page_tool_chosen, PageTool::Crop);
  EXPECT_EQ(fake.notices.size(), 1u);
  // Inserting from a file asks for files; with no document it only says so.
  EXPECT_TRUE(pages.run("page.insert", &fake.the_view));
  ASSERT_EQ(fake.picked_for.size(), 1u);
  EXPECT_EQ(fake.picked_for[0], folium_ui::pickers::PickPurpose::InsertPages);
  // Where the files go is the tab's own, kept until the tab closes.
  const auto id = *fake.active_doc;
  EXPECT_FALSE(pages.insert_target(id));
  pages.insert_from_file_at(1);
  EXPECT_EQ(pages.insert_target(id), 1u);
  pages.tabs().tab_event(id, folium_ui::services::TabEvent::Closed);
  EXPECT_FALSE(pages.insert_target(id));
  fake.active_doc.reset();
  EXPECT_TRUE(pages.run("page.replace", nullptr));
  EXPECT_EQ(fake.picked_for.size(), 2u) << "nothing more was asked for";
  EXPECT_EQ(fake.notices.back(), "Open a document first");

  // Other families' ids have no action here.
  for (std::string_view id : {"comment.flatten", "file.open", ""})
    EXPECT_FALSE(pages.run(id, nullptr)) << id;
}

TEST(PagesFamily, EveryDeclaredCommandIsOneTheTableRuns) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  folium_ui::dialogs::DraftStore drafts;
  PageCommands pages(services, drafts);
  auto registry = folium_ui::testing::registered(pages);
  folium_ui::testing::expect_table_actions(registry, PageCommands::entries());
  folium_ui::testing::expect_table_not_built(registry, PageCommands::not_built());
}

}  // namespace pages_family_tests
