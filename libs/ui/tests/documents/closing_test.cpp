// Closing tabs and the window: the closed-tabs list, the active tab, the close flows and
// their answers by button and key, reverting and reloading.

#include <gtest/gtest.h>

#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "loom/ui/gui/harness.hpp"
#include "folium/ui/chrome/family.hpp"

namespace {

using namespace folium_ui;
using namespace folium_ui::closing;
namespace pk = folium_ui::pickers;
namespace fs = std::filesystem;

// The application runs with its outer edges replaced: closing the window and cancelling a close
// only count, and file dialogs only record what they were asked. The tests drive the closing flow
// directly and read the result from the tabs, the counters and the notice.
struct Closing : ::testing::Test {
  folium_testing::TempDir dir;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  loom_ui::gui::Harness harness;
  int window_closes = 0;
  int cancels = 0;
  std::vector<std::pair<pk::AskKind, FileDialogRequest>> asked;

  // The hooks are set on the current app object, so a test that replaces app must call this again.
  void SetUp() override {
    closing_of(*app).close_window = [this] { ++window_closes; };
    closing_of(*app).cancel_close = [this] { ++cancels; };
    // The empty answer stands for a dialog the user dismissed.
    file_dialogs_of(*app).pickers.show = [this](pk::AskKind kind, const FileDialogRequest& request) {
      asked.emplace_back(kind, request);
      return pk::DialogAnswer{};
    };
    file_dialogs_of(*app).pickers.start =
        [](std::function<void()> body) -> std::expected<void, folium_engine::jobs::JobsError> {
      // Runs the dialog's work on the spot instead of on a thread, so its answer is already
      // waiting when start returns.
      body();
      return {};
    };
  }
  // Opens files named by the letters, marking the upper-case ones as edited.
  void open_tabs(std::string_view letters) {
    for (char c : letters) {
      const std::string name = std::string(1, static_cast<char>(std::tolower(c))) + ".pdf";
      folium_testing::write_file(dir / name, folium_testing::blank_pdf());
      opener_of(*app).open_path((dir / name).string());
      // apply_edit names no document and works on the active one, so the edit has to follow
      // directly after opening the file. For example, "aB" opens a.pdf and b.pdf and edits only b.
      // The cast is needed because isupper is undefined for negative char values.
      if (std::isupper(static_cast<unsigned char>(c))) {
        ASSERT_TRUE(app->apply_edit(folium_engine::Edit::SetInfo{"Title", "changed"}));
      }
    }
  }
  // Joins the file stems in tab order, so a.pdf and c.pdf read as "ac". Every open document must
  // have a path, because it is dereferenced unchecked.
  std::string tabs() const {
    std::string out;
    for (const auto& v : views_of(app->tabs))
      out += fs::path(*app->session.get(v.doc)->path).stem().string();
    return out;
  }
  void answer(CloseChoice choice) { closing_of(*app).resolve_close(harness.ctx(), choice); }
};

TEST_F(Closing, ClosedTabsKeepTheTenNewestPathsAndTheActiveTabFollows) {
  // Eleven files, one more than the list of closed tabs keeps.
  open_tabs("abcdefghijk");
  const std::string first = *app->session.get(app->tabs[0]->view.doc)->path;
  // Closing index 0 each time closes a to k in that order. The list grows at its back, so a.pdf is
  // the one pushed out and k.pdf ends up last.
  for (int i = 0; i < 11; ++i) closing_of(*app).request_close_tab(0);
  EXPECT_TRUE(app->tabs.empty());
  EXPECT_TRUE(app->session.documents().empty());
  EXPECT_FALSE(app->active_tab);
  ASSERT_EQ(chrome_of(*app).state().recently_closed.size(), 10u);
  EXPECT_NE(chrome_of(*app).state().recently_closed.front(), first);
  EXPECT_EQ(fs::path(chrome_of(*app).state().recently_closed.back()).filename(), "k.pdf");

  open_tabs("abcd");
  app->active_tab = 3;
  closing_of(*app).close_tab(3);  // the active last tab: the new last one is active
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(2));
  app->active_tab = 1;
  // The tabs are a, b and c with b active at index 1. Without a the same document sits at index 0,
  // so the index has to move down with it.
  closing_of(*app).close_tab(0);  // left of the active one: the same document stays active
  EXPECT_EQ(tabs(), "bc");
  EXPECT_EQ(app->active_tab, std::optional<std::size_t>(0));
  EXPECT_EQ(app->tabs.size(), 2u);
  // An index past the end is ignored; only two tabs are open here.
  closing_of(*app).close_tab(7);
  EXPECT_EQ(tabs(), "bc");
}

// A screen keeps a reference to its tab's view across a frame; other tabs opening (the
// tab list grows past its room) and one closing before it must leave the view in place.
TEST_F(Closing, ATabsViewStaysInPlaceWhileOtherTabsOpenAndClose) {
  open_tabs("ab");
  // The reference stays valid only because the list holds pointers to tabs. Were the tabs stored
  // by value, growing the list or erasing an earlier one would move the view.
  canvas::DocView& held = app->tabs[1]->view;
  const folium_engine::DocId b = held.doc;
  // Eight more tabs make ten; closing the first leaves nine and moves b from index 1 to 0.
  open_tabs("cdefghij");
  closing_of(*app).close_tab(0);
  held.zoom = 2.5f;
  ASSERT_EQ(app->tabs.size(), 9u);
  // Compares addresses, since a moved copy would pass a comparison of values.
  EXPECT_EQ(&app->tabs[0]->view, &held);
  EXPECT_EQ(held.doc, b);
  EXPECT_FLOAT_EQ(app->tabs[0]->view.zoom, 2.5f);
  // The tab's render view reads that same view.
  EXPECT_EQ(app->tabs[0]->render->doc(), b);
  EXPECT_EQ(&app->tabs[0]->render->handed(), &held.render.queue);
}

TEST_F(Closing, AWindowCloseWithUnsavedWorkIsCancelledIntoTheQuestion) {
  open_tabs("aB");
  // Raises the flag a window close request sets, then runs the stage that handles it. With b
  // unsaved, the close is cancelled and the question takes its place.
  closing_of(*app).close_requested = true;
  closing_of(*app).close_request_stage();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(window_closes, 0);
  EXPECT_EQ(closing_of(*app).pending_close, PendingClose::window());
  // Once confirmed, the next request goes through even with unsaved work.
  closing_of(*app).pending_close.reset();
  // The tabs are still open and b is still edited, so the confirmation alone lets this request
  // through.
  closing_of(*app).closing_confirmed = true;
  closing_of(*app).close_requested = true;
  closing_of(*app).close_request_stage();
  EXPECT_EQ(window_closes, 1);
  EXPECT_FALSE(closing_of(*app).close_requested);

  // An application without tabs has no unsaved work, so its first request closes the window
  // without a question.
  auto clean = FoliumApp::create();
  int closes = 0;
  closing_of(*clean).close_window = [&] { ++closes; };
  closing_of(*clean).close_requested = true;
  closing_of(*clean).close_request_stage();
  EXPECT_EQ(closes, 1);
}

TEST_F(Closing, CloseAllClosesCleanTabsAndAsksAboutTheRest) {
  open_tabs("aBc");
  // The clean tabs a and c close at once, and only b is left to ask about.
  closing_of(*app).close_all();
  EXPECT_EQ(tabs(), "b");
  EXPECT_EQ(closing_of(*app).pending_close, PendingClose::all_tabs());
  answer(CloseChoice::DontSave);
  EXPECT_EQ(tabs(), "");
  EXPECT_FALSE(closing_of(*app).pending_close);
  // Closing all tabs shares the question with a window close but must leave the window open.
  EXPECT_EQ(window_closes, 0);
}

TEST_F(Closing, AWindowCloseAsksTabByTabAndRecordsTheSessionFirst) {
  open_tabs("aBcD");
  closing_of(*app).pending_close = PendingClose::window();
  // The answer applies to b, the first edited tab. The flow stays pending because d is edited too.
  answer(CloseChoice::DontSave);
  EXPECT_EQ(tabs(), "acd");
  EXPECT_EQ(closing_of(*app).pending_close, PendingClose::window());
  ASSERT_TRUE(closing_of(*app).closing_session);
  // Four files although b is already closed: the session is recorded before the first tab goes, so
  // that the next start can bring back all of them.
  EXPECT_EQ(closing_of(*app).closing_session->files.size(), 4u);
  answer(CloseChoice::Save);
  EXPECT_EQ(app->notice.text, "Saved d.pdf");
  // Only the edited tabs are closed one by one; a and c are clean and are still open when the
  // window closes.
  EXPECT_EQ(tabs(), "ac");
  EXPECT_EQ(window_closes, 1);
  EXPECT_TRUE(closing_of(*app).closing_confirmed);
  EXPECT_EQ(closing_of(*app).closing_session->files.size(), 4u);
  // Comes last so that the checks above do not depend on qpdf being installed.
  FOLIUM_REQUIRE_TOOL("qpdf");
  EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", (dir / "d.pdf").string()}).exit_code, 0);
}

TEST_F(Closing, CancelEndsTheFlowAndForgetsTheRecordedSession) {
  open_tabs("aB");
  closing_of(*app).pending_close = PendingClose::window();
  // Put there by hand, so that Cancel has a recorded session to forget.
  closing_of(*app).closing_session = folium_ui::last_session::LastSession{};
  answer(CloseChoice::Cancel);
  EXPECT_EQ(tabs(), "ab");
  EXPECT_FALSE(closing_of(*app).pending_close);
  EXPECT_FALSE(closing_of(*app).closing_session);
  EXPECT_EQ(window_closes, 0);
}

TEST_F(Closing, SavingAnXmlOrPathlessTabAsksForANameAndCancelKeepsItOpen) {
  // Opened from bytes and without a path, so saving has no file to go to and must ask. The
  // suggested name swaps the XML extension for .pdf.
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("Nota.XML", std::nullopt,
                                                    folium_testing::blank_pdf_bytes(), true));
  ASSERT_TRUE(app->apply_edit(folium_engine::Edit::SetInfo{"Title", "x"}));
  closing_of(*app).request_close_tab(0);
  // The question holds the document's id rather than the tab's index, so it still fits when other
  // tabs move.
  ASSERT_EQ(closing_of(*app).pending_close, PendingClose::tab(app->tabs[0]->view.doc));
  answer(CloseChoice::Save);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, pk::AskKind::SaveFile);
  EXPECT_EQ(asked[0].second.file_name, "Nota.pdf");
  // Takes in the dismissed dialog's answer: nothing was saved, so the tab must stay and the flow
  // ends.
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(app->tabs.size(), 1u);
  EXPECT_FALSE(closing_of(*app).pending_close);
}

TEST_F(Closing, KeysAnswerTheQuestionWithLogicalModifiers) {
  using Mod = loom_ui::gui::Modifier;
  // Cast to plain numbers so that they can be combined with | in the table.
  const unsigned shift = static_cast<unsigned>(Mod::Shift);
  const unsigned alt = static_cast<unsigned>(Mod::Alt);
  const unsigned ctrl = static_cast<unsigned>(Mod::Control);
  struct Case {
    loom_ui::gui::Key key;
    unsigned mods;
    std::string left;  // the tabs left after the answer
    bool pending;
  };
  const Case cases[] = {
      {loom_ui::gui::Key::Enter, shift, "b", false},  // Save (Shift ignored), then the tab closes
      {loom_ui::gui::Key::N, alt, "", false},         // Don't save
      {loom_ui::gui::Key::D, ctrl, "", false},        // Don't save
      {loom_ui::gui::Key::N, 0, "b", true},           // nothing
      {loom_ui::gui::Key::D, ctrl | alt, "", false},  // Ctrl+D with Alt ignored
      {loom_ui::gui::Key::D, shift, "b", true},       // Shift+D: nothing
      {loom_ui::gui::Key::Escape, 0, "b", false},     // Cancel
  };
  // The harness is shared by all cases, so the time has to keep rising from one to the next.
  double now = 1;
  for (const auto& c : cases) {
    // Each answer changes or closes the tab, so each case starts with a new application, and SetUp
    // installs the hooks on it again.
    app = FoliumApp::create();
    SetUp();
    open_tabs("B");
    closing_of(*app).pending_close = PendingClose::tab(app->tabs[0]->view.doc);
    harness.key(c.key, c.mods);
    harness.frame(now += 0.1, [&](loom_ui::gui::Ui&) { app->handle_keys(harness.ctx()); });
    EXPECT_EQ(closing_of(*app).pending_close.has_value(), c.pending)
        << static_cast<int>(c.key) << " " << c.mods;
    if (c.key == loom_ui::gui::Key::Enter) {
      EXPECT_EQ(app->notice.text, "Saved b.pdf");
      EXPECT_EQ(tabs(), "");
    } else {
      EXPECT_EQ(tabs(), c.left) << static_cast<int>(c.key) << " " << c.mods;
    }
  }
}

// The Revert dialog's confirmation reaches the application's own revert.
TEST_F(Closing, TheRevertDialogsConfirmationReverts) {
  open_tabs("A");
  ASSERT_TRUE(app->has_unsaved_work(0));
  folium_ui::dialogs::services(*app).revert_active();
  EXPECT_EQ(app->notice.text, "Reverted to the last saved version");
  EXPECT_FALSE(app->has_unsaved_work(0));
}

TEST_F(Closing, RevertAndReloadReplaceTheDocumentOrSayWhyNot) {
  open_tabs("A");
  ASSERT_TRUE(app->has_unsaved_work(0));
  closing_of(*app).revert_active();
  EXPECT_EQ(app->notice.text, "Reverted to the last saved version");
  EXPECT_FALSE(app->has_unsaved_work(0));

  const std::string junk = "not a pdf at all";
  // Contents that cannot be read must leave the open tab as it is and give the reason in the
  // notice.
  closing_of(*app).reload_view(0, folium_testing::buffer_of(junk));
  ASSERT_TRUE(app->notice.text);
  EXPECT_TRUE(
      app->notice.text->starts_with("Couldn't reload a.pdf: the file is not a readable PDF: "))
      << *app->notice.text;
  EXPECT_EQ(app->tabs.size(), 1u);

  const std::string two = folium_testing::blank_pdf(2);
  closing_of(*app).reload_view(0, folium_testing::buffer_of(two));
  // The page count is kept in the view as well as in the session's document, and a reload has to
  // bring both up to date.
  EXPECT_EQ(app->tabs[0]->view.page_count, 2u);
  EXPECT_EQ(app->session.get(app->tabs[0]->view.doc)->info.pages.size(), 2u);
}

}  // namespace
