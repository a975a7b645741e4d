// The redaction family built from fake services, with no window and no application: its
// commands and confirmations reach only the services they were given, and every command
// it declares is one the table runs.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "family_commands.hpp"
#include "fake_services.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/redaction/family.hpp"
#include "screen_names.hpp"

namespace redaction_family_tests {

using namespace screen_test_names;
using folium_redact::sanitize::Hidden;
using folium_ui::PageTool;
using folium_ui::Redaction;

TEST(RedactionFamily, CommandsRunOnFakeServicesAlone) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  folium_ui::dialogs::DraftStore drafts;
  Redaction redaction(services, drafts);

  // Marking leaves an armed tool for the redaction page tool; clearing is one edit.
  fake.armed_tool = folium_ui::canvas::QuickTool::hand();
  EXPECT_TRUE(redaction.run("redact.mark", nullptr));
  EXPECT_EQ(fake.page_tool_chosen, PageTool::Redact);
  EXPECT_FALSE(fake.armed_tool);
  EXPECT_TRUE(redaction.run("redact.clear", nullptr));
  ASSERT_EQ(fake.applied.size(), 1u);
  EXPECT_NE(fake.applied[0].get_if<Edit::ClearRedactionMarks>(), nullptr);

  // Applying without a document (so without marks) opens nothing and says why.
  EXPECT_TRUE(redaction.run("redact.apply", nullptr));
  EXPECT_EQ(fake.notices, std::vector<std::string>{"There are no redaction marks to apply"});
  fake.notices.clear();
  EXPECT_FALSE(fake.dialog);
  EXPECT_TRUE(redaction.run("redact.properties", nullptr));
  EXPECT_EQ(fake.dialog, folium_ui::DialogId{"RedactProps"});
  EXPECT_TRUE(redaction.run("redact.pages", nullptr));
  EXPECT_EQ(fake.dialog, folium_ui::DialogId{"RedactPages"});

  // The commands not built yet, and other families' ids, have no action here.
  for (std::string_view id : {"comment.flatten", ""})
    EXPECT_FALSE(redaction.run(id, nullptr)) << id;
  EXPECT_TRUE(fake.notices.empty());
}

TEST(RedactionFamily, ConfirmationsHandTheirEditOnAndTellWhatTheyDid) {
  using folium_ui::dialogs::HiddenEntry;
  struct Case {
    const char* name;
    std::vector<HiddenEntry> entries;
    std::vector<Hidden> kinds;
    std::string told;
  } cases[] = {
      {"one selected item",
       {{Hidden::Actions, 0, true}, {Hidden::Comments, 1, true}, {Hidden::FormFields, 5, false}},
       {Hidden::Comments},
       "Removed 1 hidden item. Save to remove them from the file."},
      {"several", {{Hidden::Actions, 2, true}, {Hidden::Comments, 3, true}},
       {Hidden::Actions, Hidden::Comments}, "Removed {n} hidden items. Save to remove them from the file."},
      {"nothing found", {}, {}, "Removed {n} hidden items. Save to remove them from the file."},
  };
  for (const Case& c : cases) {
    FakeServices fake;
    folium_ui::services::Services services = fake.all();
    folium_ui::dialogs::DraftStore drafts;
  Redaction redaction(services, drafts);
    std::vector<Edit> handed;
    redaction.remove_hidden(c.entries, [&](Edit e) {
      handed.push_back(std::move(e));
      return true;
    });
    ASSERT_EQ(handed.size(), 1u) << c.name;
    const auto* edit = handed[0].get_if<Edit::RemoveHidden>();
    ASSERT_NE(edit, nullptr) << c.name;
    EXPECT_EQ(edit->kinds, c.kinds) << c.name;
    EXPECT_EQ(fake.notices, std::vector<std::string>{c.told}) << c.name;
    // The edit goes by the road it was handed, never the documents service's own.
    EXPECT_TRUE(fake.applied.empty()) << c.name;
  }

  // A refused edit tells nothing of its own (the road it took told why).
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  folium_ui::dialogs::DraftStore drafts;
  Redaction redaction(services, drafts);
  const auto refuse = [](Edit) { return false; };
  redaction.apply_marks(refuse);
  redaction.sanitize(refuse);
  redaction.remove_hidden({}, refuse);
  EXPECT_TRUE(fake.notices.empty());
  // Without a document there are no marks to count.
  redaction.apply_marks([](Edit e) { return e.get_if<Edit::ApplyRedactions>() != nullptr; });
  redaction.sanitize([](Edit e) { return e.get_if<Edit::Sanitize>() != nullptr; });
  EXPECT_EQ(fake.notices,
            (std::vector<std::string>{
                "Applied {n} redaction marks. Save to remove the content from the file.",
                "Document sanitized. Save to finish: saving rewrites the whole file."}));
}

// Every command the family declares is a table id the registry runs as an action, and the
// ones it leaves unbuilt reach the "not built" stand-in.
TEST(RedactionFamily, DeclaredCommandsAreTableIdsWithActions) {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  folium_ui::dialogs::DraftStore drafts;
  Redaction redaction(services, drafts);
  auto registry = folium_ui::testing::registered(redaction);
  ASSERT_EQ(Redaction::entries().size(), 8u);
  folium_ui::testing::expect_table_actions(registry, Redaction::entries());
  folium_ui::testing::expect_table_not_built(registry, Redaction::not_built());
}

}  // namespace redaction_family_tests
