// The Fill & Sign family built from fake services, with no window and no application: its
// commands arm the quick bar's tools and open the pad for what is missing, the pad starts
// from the author's name or from what is saved, the page's results reach the documents
// and the notice, a picked file is used only by the pad that asked for it, the typed text
// box waits behind an edit already queued, and every command it declares is one the table
// runs.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "family_commands.hpp"
#include "fake_services.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/command_registry.hpp"
#include "folium/ui/fill_sign/family.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "test_names.hpp"
#include "ui_harness.hpp"
#include "screen_names.hpp"

namespace fill_sign_family_tests {

using namespace fill_sign_test_names;
using namespace screen_test_names;

Edit dot() {
  return fsg::new_mark(0,
                       folium_annot::Shape(folium_annot::shapes::FillSignMark{
                           folium_annot::MarkKind::Dot, {10, 10, 22, 22}}),
                       "", "Ada Lovelace");
}

struct Family {
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  fsg::FillSignState state;
  fsg::FillSign family{services, state};

  Family() {
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    fake.author_name = "Ada Lovelace";
  }
};

TEST(FillSignFamily, CommandsArmToolsAndOpenThePadForWhatIsMissing) {
  const struct {
    std::string_view command;
    bool saved;  // a signature and initials are saved before the command
    bool pad;
    bool initials;
    std::string_view text;
    bool editing;
  } rows[] = {
      {"sign.fill.check", false, false, false, "", false},
      {"sign.fill.signature", false, true, false, "Ada Lovelace", false},
      {"sign.fill.initials", false, true, true, "AL", false},
      {"sign.fill.signature", true, false, false, "", false},
      {"sign.fill.initials.change", false, true, true, "AL", false},
      {"sign.fill.initials.change", true, true, true, "Mine", true},
  };
  for (const auto& row : rows) {
    Family f;
    if (row.saved) {
      f.state.signature = fsg::SavedSig(fsg::Typed{"Ada"});
      f.state.initials = fsg::SavedSig(fsg::Typed{"Mine"});
    }
    EXPECT_TRUE(f.family.run(row.command, nullptr)) << row.command;
    // Only choosing a tool arms one; changing what is saved does not.
    const bool tool = !row.command.ends_with(".change");
    EXPECT_EQ(f.fake.quick_tools_started,
              tool ? std::vector<std::string>{std::string(row.command)} : std::vector<std::string>{})
        << row.command;
    EXPECT_EQ(f.fake.dialog == folium_ui::DialogId{"Signature"}, row.pad) << row.command;
    if (!row.pad) continue;
    EXPECT_EQ(f.state.sig_draft.initials, row.initials) << row.command;
    EXPECT_EQ(f.state.sig_draft.text, row.text) << row.command;
    EXPECT_EQ(f.state.sig_draft.editing, row.editing) << row.command;
  }

  // Removing clears one of the two at once, without asking.
  Family f;
  f.state.signature = fsg::SavedSig(fsg::Typed{"Ada"});
  f.state.initials = fsg::SavedSig(fsg::Typed{"AL"});
  EXPECT_TRUE(f.family.run("sign.fill.signature.remove", nullptr));
  EXPECT_FALSE(f.state.signature);
  EXPECT_TRUE(f.state.initials);
  EXPECT_TRUE(f.family.run("sign.fill.initials.remove", nullptr));
  EXPECT_FALSE(f.state.initials);
  EXPECT_FALSE(f.fake.dialog);
  EXPECT_FALSE(f.family.run("sign.fill.nothing", nullptr));
}

TEST(FillSignFamily, PageResultsReachTheDocumentsAndTheNotice) {
  Family f;
  ASSERT_TRUE(f.fake.open_shown(1, 0));
  f.fake.arm(folium_ui::canvas::QuickTool::of(fsg::FillTool::Check));

  const Edit mark = dot();
  f.family.take(0, fsg::ApplyEdit{mark});
  ASSERT_EQ(f.fake.applied.size(), 1u);
  EXPECT_TRUE(f.fake.armed_tool) << "a plain mark keeps its tool";

  // A placed signature goes back to the selection tool.
  f.family.take(0, fsg::PlacedEdit{mark});
  EXPECT_EQ(f.fake.applied.size(), 2u);
  EXPECT_FALSE(f.fake.armed_tool);

  f.family.take(0, fsg::NeedInitials{});
  EXPECT_EQ(f.fake.dialog, folium_ui::DialogId{"Signature"});
  EXPECT_TRUE(f.state.sig_draft.initials);
  EXPECT_EQ(f.state.sig_draft.text, "AL");

  f.family.take(0, fsg::DateRefused{folium_engine::dates::DateError(folium_engine::dates::DateErrorKind::NoDateCode)});
  ASSERT_FALSE(f.fake.notices.empty());
  EXPECT_NE(f.fake.notices.back().find("the date format shows no year (y), month (m) or day (d)"), std::string::npos)
      << f.fake.notices.back();

  // Without a document in front nothing is placed.
  f.fake.active_doc.reset();
  f.family.take(0, fsg::PlacedEdit{mark});
  EXPECT_EQ(f.fake.applied.size(), 2u);
}

TEST(FillSignFamily, APickedPictureIsUsedOnlyByThePadThatAskedForIt) {
  // A file that is no picture: its complaint shows when the answer is used, and nothing
  // shows when the answer is dropped.
  const std::vector<std::uint8_t> text{'n', 'o', 't'};
  const struct {
    const char* what;
    void (*meanwhile)(Family&);
    bool used;
  } rows[] = {
      {"the same pad", [](Family&) {}, true},
      {"the pad closed", [](Family& f) { f.fake.close(); }, false},
      {"switched to the initials", [](Family& f) { f.state.sig_draft.initials = true; }, false},
      {"switched to the Scan tab", [](Family& f) { f.state.sig_draft.scan_tab = true; }, false},
  };
  for (const auto& row : rows) {
    Family f;
    f.family.open_pad(false, false);
    f.state.sig_draft.image_tab = true;
    f.family.pick_picture();
    ASSERT_EQ(f.fake.asked.size(), 1u) << row.what;
    EXPECT_EQ(f.fake.asked[0].limit, fsg::kMaxPictureInput) << row.what;
    ASSERT_TRUE(f.fake.answer) << row.what;
    row.meanwhile(f);
    f.fake.answer("/x/ink.png", text);
    EXPECT_EQ(f.fake.notices.size(), row.used ? 1u : 0u) << row.what;
  }

  // A dropped file goes to the pad only while it shows its Image or Scan tab.
  Family f;
  EXPECT_FALSE(f.family.takes_dropped_picture());
  f.family.open_pad(false, false);
  EXPECT_FALSE(f.family.takes_dropped_picture());
  f.state.sig_draft.image_tab = true;
  EXPECT_TRUE(f.family.takes_dropped_picture());
}

TEST(FillSignFamily, TheTypedBoxGoesInBehindAnEditAlreadyQueued) {
  Family f;
  ASSERT_TRUE(f.fake.open_shown(1, 0));
  folium_ui::canvas::DocView& view = f.fake.the_view;
  view.drawn.page_xforms = {{0, folium_ui::canvas::PageXform{{0, 0, 612, 792}, {612, 792}, 0}}};
  const std::vector<fsg::PageInfo>& pages = f.fake.document(view.doc)->info.pages;
  std::optional<fsg::TypeBox>& box = f.family.tools()[view.doc].type_box;
  box = fsg::TypeBox{" Hello ", 0, {100, 700}, 12, true};
  view.queued_edit = dot();

  // The box takes the keyboard, then a press elsewhere ends the typing: its trimmed text
  // under the author's name becomes the view's queued edit once the earlier one went in.
  namespace uit = folium_ui::testing;
  uit::Harness h{{1000, 900}};
  const auto host = [&] {
    uit::frame(h, 0, [&](loom_ui::gui::Ui& ui) { f.family.text_box(ui.ctx(), view, pages); });
  };
  host();
  host();
  ASSERT_TRUE(box);
  h.move({500, 500});
  uit::press_and_release(h, host);
  host();
  EXPECT_FALSE(box);
  EXPECT_EQ(f.fake.queued_taken, std::vector<folium_engine::DocId>{view.doc});
  ASSERT_EQ(f.fake.applied.size(), 1u);
  ASSERT_TRUE(view.queued_edit);
  const auto* add = view.queued_edit->get_if<Edit::AddAnnotation>();
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->annotation.contents, "Hello");
  EXPECT_EQ(add->annotation.author, "Ada Lovelace");
}

TEST(FillSignFamily, DeclaredCommandsAreTableIdsWithActions) {
  Family f;
  auto registry = folium_ui::testing::registered(f.family);
  folium_ui::testing::expect_table_actions(registry, fsg::FillSign::entries());
}

}  // namespace fill_sign_family_tests
