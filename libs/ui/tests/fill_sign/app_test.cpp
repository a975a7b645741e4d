// Fill & Sign in the application: the commands that choose the tools and open the pad,
// the pad's Apply storing what it made, the page's results taken on a document, and the
// text box committed before other work.

#include <gtest/gtest.h>

#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "loom/ui/gui/harness.hpp"
#include "document_fixture.hpp"
#include "test_names.hpp"
#include "ui_harness.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/comments/prefs.hpp"

namespace {

using namespace fill_sign_test_names;
using folium_ui::canvas::QuickTool;

// The application with a blank document open and "Ada Lovelace" as the comment author. The pad's
// first text comes from that name, so the whole name or its initials "AL" in the tests below
// follow from this one string.
struct FillSignApp : FillSignDocument {
  FillSignApp() : FillSignDocument("Ada Lovelace") {}
  // Points into the application's own signing state, so a read after a command sees what that
  // command changed.
  SigDraft* draft() { return &signing_state_of(*app).sig_draft; }
  // The dialog is optional: with none open the first half already gives false, and its kind is not
  // read.
  bool pad_open() const {
    return app->dialog && app->dialog->kind == folium_ui::DialogId{"Signature"};
  }
};

// The rows share one application, so the dialog and the armed tool are put back before each
// command; otherwise a row could pass on what the row before it left.
TEST_F(FillSignApp, CommandsChooseToolsAndOpenThePadForWhatIsMissing) {
  const struct {
    const char* command;
    // No value means that the row does not check which tool is armed.
    std::optional<FillTool> tool;
    bool pad;
    bool initials;
    // The text is compared only in rows that open the pad.
    const char* text;
  } rows[] = {{"sign.fill.check", FillTool::Check, false, false, ""},
              {"sign.fill.signature", FillTool::Signature, true, false, "Ada Lovelace"},
              {"sign.fill.initials", FillTool::Initials, true, true, "AL"},
              {"sign.fill.initials.change", std::nullopt, true, true, "AL"}};
  for (const auto& row : rows) {
    app->dialog.reset();
    // Starting from the selection tool shows that this very command armed the expected one.
    tools_of(*app).quick_tool = QuickTool::select();
    EXPECT_TRUE(app->execute(row.command)) << row.command;
    if (row.tool) {
      EXPECT_EQ(tools_of(*app).quick_tool, QuickTool::of(*row.tool)) << row.command;
    }
    EXPECT_EQ(pad_open(), row.pad) << row.command;
    if (!row.pad) continue;
    ASSERT_NE(draft(), nullptr);
    EXPECT_EQ(draft()->initials, row.initials) << row.command;
    EXPECT_EQ(draft()->text, row.text) << row.command;
    EXPECT_FALSE(draft()->editing);
  }
  // With a saved signature the tool only arms; change opens the pad on what is saved.
  app->dialog.reset();
  // The saved form decides the tab: a drawing of one stroke makes the change command open on Draw.
  signing_state_of(*app).signature = SavedSig(fsg::Drawn{{{{0, 0}, {1, 0.2f}}}});
  EXPECT_TRUE(app->execute("sign.fill.signature"));
  EXPECT_FALSE(pad_open());
  EXPECT_TRUE(app->execute("sign.fill.signature.change"));
  ASSERT_TRUE(pad_open());
  EXPECT_TRUE(draft()->editing);
  EXPECT_EQ(draft()->tab(), SigDraft::Tab::Draw);
  // Removing clears at once, without asking.
  app->dialog.reset();
  // Both are saved now, so each removal can be seen to leave the other alone: the initials outlast
  // the first command and go with the second.
  signing_state_of(*app).initials = SavedSig(fsg::Typed{"AL"});
  EXPECT_TRUE(app->execute("sign.fill.signature.remove"));
  EXPECT_FALSE(signing_state_of(*app).signature);
  EXPECT_TRUE(signing_state_of(*app).initials);
  EXPECT_TRUE(app->execute("sign.fill.initials.remove"));
  EXPECT_FALSE(signing_state_of(*app).initials);
  EXPECT_FALSE(app->dialog);
}

TEST_F(FillSignApp, ApplyStoresThePadsWorkAndArmsItsTool) {
  // The pad's body is looked up where the application binds its dialogs, so the test runs the body
  // the application itself would show, but in a harness.
  const auto* entry = app->dialog_host.bindings.find(folium_ui::DialogId{"Signature"});
  ASSERT_NE(entry, nullptr);
  loom_ui::gui::Harness h({900, 700});
  folium_ui::dialogs::DialogOutcome outcome;
  double now = 0;
  // Runs the body for one frame, with the clock 0.05 further on. The outcome is made anew each
  // time, so what is read afterwards belongs to the last frame alone.
  const auto frame = [&] {
    outcome = {};
    outcome.dialog = Dialog{"Signature"};
    folium_ui::testing::frame(h, now += 0.05, [&](loom_ui::gui::Ui& root) {
      loom_ui::gui::Ui ui = root.child("body", {20, 20, 540, 680});
      (void)entry->body(ui, outcome);
    });
  };
  // A signature saved beforehand shows below that applying initials does not overwrite it.
  signing_state_of(*app).signature = SavedSig(fsg::Typed{"Old"});
  ASSERT_TRUE(app->execute("sign.fill.initials.change"));
  app->notice.text = "earlier";
  // The body has to run before Apply can be found by its label, and the click needs the id of that
  // widget.
  frame();
  frame();
  const auto* apply = folium_ui::testing::labelled(h, "Apply");
  ASSERT_NE(apply, nullptr);
  // The click is only queued here; the next frame takes it, which is why the outcome is read after
  // one more run.
  h.ctx().registry().queue({apply->id, loom_ui::gui::ActionKind::Click, {}});
  frame();
  EXPECT_TRUE(outcome.close);
  // Only the initials change; their tool is armed and the notice is gone.
  EXPECT_EQ(signing_state_of(*app).initials, std::optional<SavedSig>(fsg::Typed{"AL"}));
  EXPECT_EQ(signing_state_of(*app).signature, std::optional<SavedSig>(fsg::Typed{"Old"}));
  EXPECT_EQ(tools_of(*app).quick_tool, QuickTool::of(FillTool::Initials));
  EXPECT_FALSE(app->notice.text);
  // Applying also empties the draft: it held "AL" and was set to initials, and both are gone.
  ASSERT_NE(draft(), nullptr);
  EXPECT_TRUE(draft()->text.empty());
  EXPECT_FALSE(draft()->initials);
}

TEST_F(FillSignApp, PageResultsAreTakenOnTheDocument) {
  // The result is handed over directly, as if a click of the initials tool had found nothing
  // saved.
  fsg::take(*app, 0, fsg::NeedInitials{});
  ASSERT_TRUE(pad_open());
  EXPECT_TRUE(draft()->initials);
  app->dialog.reset();
  fsg::take(*app, 0, fsg::DateRefused{folium_engine::dates::DateError(folium_engine::dates::DateErrorKind::NoDateCode)});
  EXPECT_EQ(app->notice.text, std::optional<std::string>("the date format shows no year (y), month (m) or day (d)"));

  // No text box is being typed, so the clicks below finish no earlier text.
  std::optional<fsg::TypeBox> box;
  fsg::PageInput in;
  in.tool = FillTool::Check;
  in.point = {100, 200};
  in.clicked = true;
  in.author = "Ada Lovelace";
  // Two steps: the click is first turned into a result, which touches no document, and then the
  // result is taken on the document in front.
  fsg::take(*app, 0, fsg::page_input(in, box));
  ASSERT_EQ(doc().info.annotations.size(), 1u);
  EXPECT_TRUE(doc().info.annotations[0].fill_sign);

  // The tool is armed by hand so that its return to the selection tool after placing can be seen.
  tools_of(*app).quick_tool = QuickTool::of(FillTool::Signature);
  const std::optional<SavedSig> saved = SavedSig(fsg::Drawn{{{{0, 0}, {0.5f, 0.1f}}}});
  in.tool = FillTool::Signature;
  // The input keeps the address of the saved signature, so that variable must outlive the call.
  in.signature = &saved;
  fsg::take(*app, 0, fsg::page_input(in, box));
  ASSERT_EQ(doc().info.annotations.size(), 2u);
  // The check mark took index 0 on page 0, so the signature placed after it is selected as index
  // 1.
  EXPECT_EQ(view().selected_comment, (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
  EXPECT_EQ(tools_of(*app).quick_tool, QuickTool::select());
}

TEST_F(FillSignApp, APendingTextBoxIsWorkAndIsCommittedFirst) {
  const std::size_t tab = *app->active_tab;
  // A freshly opened document counts as saved, so the change seen next comes from the box alone.
  EXPECT_FALSE(app->has_unsaved_work(tab));
  // Even a box of spaces counts as work while it is open, though committing it adds nothing.
  type_box() = fsg::TypeBox{"  ", 0, {50, 703}, 10, false};
  EXPECT_TRUE(app->has_unsaved_work(tab));
  // Committing succeeds with nothing to add as well: the blank box is closed and the page stays
  // empty.
  EXPECT_TRUE(app->commit_typing_in(view().doc));
  EXPECT_FALSE(type_box());
  EXPECT_TRUE(doc().info.annotations.empty());
  // With text between the spaces the same call adds one mark, whose contents are the trimmed "Jo".
  type_box() = fsg::TypeBox{" Jo ", 0, {50, 703}, 10, false};
  EXPECT_TRUE(app->commit_typing_in(view().doc));
  EXPECT_FALSE(type_box());
  ASSERT_EQ(doc().info.annotations.size(), 1u);
  EXPECT_EQ(doc().info.annotations[0].contents, std::optional<std::string>("Jo"));
  EXPECT_TRUE(app->has_unsaved_work(tab));  // the document holds the mark now
}

}  // namespace
