// The edit a view queues while drawn and the action it leaves, taken at the frame's queue
// step; undo and redo from the command, its key and the session's answer.

#include <gtest/gtest.h>

#include "folium/ui/comments/state.hpp"
#include "folium/edit/added.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/camera/capture.hpp"
#include "folium/ui/forms/focus.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include <tuple>
#include "folium/engine/session.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/annot/annot.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "loom/ui/gui/harness.hpp"
#include "ui_harness.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "screen_names.hpp"

namespace {

using namespace screen_test_names;
using folium_ui::forms_ui::Focus;
using Store = folium_cos::document::Document;

// Four pages; a text field "name" valued "old" with its widget on the third, which only
// shows its value when `read_only`.
std::vector<std::uint8_t> form_document(bool read_only = false) {
  // The flag text starts with a space because it is appended straight after "/P 5 0 R". Bit 1 of
  // /Ff is the PDF read-only flag, which the refused-fill test relies on.
  const std::string flags = read_only ? " /Ff 1" : "";
  // Objects are numbered by their place in this list, from 1: catalog 1, page tree 2, pages 3 to
  // 6, field 7. Field and widget share one dictionary, so "7 0 R" stands both in /Fields and in
  // the third page's /Annots. Inserting an object shifts every reference after it.
  const std::string s = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [7 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (old) /Rect [10 10 200 40] "
      "/P 5 0 R" + flags + " >>",
  });
  return {s.begin(), s.end()};
}

struct EditQueue : ::testing::Test {
  loom_ui::gui::Harness h;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  double now = 1;

  // Expected notices are written in English, so both the app's preference and the current
  // language, which is set without reference to the app, are fixed before each test.
  void SetUp() override {
    app->prefs.language = "en";
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
  }
  // One test switches the current language to Portuguese. Putting English back here keeps that
  // from reaching a later test, even when an assertion ends the test early.
  void TearDown() override { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }
  void open(bool read_only = false) {
    // A failed ASSERT returns from this helper alone, so the test body would carry on and
    // dereference an empty `active_tab`.
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                   form_document(read_only), true));
  }
  // Valid only after open(), since the active tab is dereferenced unchecked. comments(), form()
  // and doc() all go through it and share that precondition.
  folium_ui::canvas::DocView& view() { return app->tabs[*app->active_tab]->view; }
  folium_ui::comments::CommentView& comments() { return folium_ui::comment_tools_of(*app, view().doc); }
  // Form filling's record of the active tab.
  folium_ui::forms_ui::FormView& form() { return folium_ui::form_view_of(*app, view().doc); }
  const folium_engine::Document& doc() { return *app->session.get(view().doc); }
  std::vector<std::uint16_t> rotations() {
    std::vector<std::uint16_t> out;
    for (const auto& p : doc().info.pages) out.push_back(p.rotation);
    return out;
  }
  // One frame of the frame logic, with these key presses.
  void frame(std::vector<std::pair<loom_ui::gui::Key, unsigned>> presses = {}) {
    // Presses are handed to the harness before the frame runs, so the logic of this same frame
    // sees them.
    for (const auto& [key, mods] : presses) h.key(key, mods);
    // The clock moves on 0.05 per frame, so no two frames share a time. The body calls the app's
    // logic alone, with no drawing code of the test's own.
    h.frame(now += 0.05, [&](loom_ui::gui::Ui& ui) { app->logic(ui.ctx()); });
  }
};

TEST_F(EditQueue, OnlyTheNewestQueuedEditIsAppliedAndItsStepUndoesAndRedoes) {
  open();
  view().queued_edit = Edit{Edit::RotatePages{{0}, 90}};
  // The queue is a single slot, so this assignment replaces the turn of page 0. After the frame
  // the rotations are {0, 0, 90, 0}, not {90, 0, 90, 0}.
  view().queued_edit = Edit{Edit::RotatePages{{2}, 90}};
  frame();
  EXPECT_FALSE(view().queued_edit);
  EXPECT_EQ(rotations(), (std::vector<std::uint16_t>{0, 0, 90, 0}));

  // Ctrl+Z and Ctrl+Shift+Z step the history and say what they stepped.
  view().selected_comment = std::pair<std::uint64_t, std::uint64_t>{2, 0};
  // The undo must turn page 2 back to 0 and also drop the comment selection planted just above.
  frame({{loom_ui::gui::Key::Z, folium_ui::testing::kCtrl}});
  EXPECT_EQ(rotations(), (std::vector<std::uint16_t>{0, 0, 0, 0}));
  EXPECT_EQ(app->notice.text, "Undid Rotate page");
  EXPECT_FALSE(view().selected_comment);
  frame({{loom_ui::gui::Key::Z, folium_ui::testing::kCtrl | folium_ui::testing::kShift}});
  EXPECT_EQ(rotations(), (std::vector<std::uint16_t>{0, 0, 90, 0}));
  EXPECT_EQ(app->notice.text, "Redid Rotate page");
}

TEST_F(EditQueue, UndoOfAddedTextNamesItInTheInterfaceLanguage) {
  open();
  folium_edit::added::TextContent text;
  text.text = "Hello";
  text.rect = {72, 700, 200, 720};
  const std::pair<std::string_view, std::pair<std::string, std::string>> rows[] = {
      {"en", {"Undid Add text", "Redid Add text"}},
      {"pt-br", {"Desfez Adicionar texto", "Refez Adicionar texto"}},
  };
  // The rows share one document and each ends on a redo, so the second row adds its text on top of
  // the first. Undo still names the newest step.
  for (const auto& [code, said] : rows) {
    app->prefs.language = std::string(code);
    folium_ui::i18n::set_current(*folium_ui::i18n::Lang::from_code(code));
    ASSERT_TRUE(app->apply_edit(Edit{Edit::AddText{0, text}})) << code;
    // Planted afresh after the edit, so that the check below shows the undo itself clearing the
    // selection.
    view().selected_comment = std::pair<std::uint64_t, std::uint64_t>{0, 0};
    EXPECT_TRUE(app->execute("edit.undo")) << code;
    EXPECT_EQ(app->notice.text, said.first);
    EXPECT_FALSE(view().selected_comment) << code;
    EXPECT_TRUE(app->execute("edit.redo")) << code;
    EXPECT_EQ(app->notice.text, said.second);
  }
}

TEST_F(EditQueue, HistoryEndsAreTheSessionsAnswerAndWithoutADocumentNothingHappens) {
  // No document is open yet, so there is no history to ask. Both calls must return quietly and
  // leave the notice unset.
  app->undo();
  app->redo();
  EXPECT_FALSE(app->notice.text);
  open();
  // Read after opening, so the comparison at the end covers just the two refused steps.
  const auto generation = doc().generation;
  // true steps back and false steps forward. Called directly, this skips the command's own check,
  // so the notice is the session's lowercase "nothing to undo"; the command further down answers
  // "Nothing to undo".
  app->history_step(true);
  EXPECT_EQ(app->notice.text, "nothing to undo");
  app->history_step(false);
  EXPECT_EQ(app->notice.text, "nothing to redo");
  EXPECT_EQ(doc().generation, generation);
  // The command itself is refused while the history is empty.
  app->notice.text.reset();
  EXPECT_FALSE(app->execute("edit.undo"));
  EXPECT_EQ(app->notice.text, "Nothing to undo");
}

TEST_F(EditQueue, ARefusedFillGivesTheTypingBackAndDropsTheFramesCommands) {
  open(true);
  const Focus typed{.name = "name", .text = "typed", .selection = {"old"}};
  // This is the state of a field just left: the typing waits in `committed`, no field has the
  // focus, and the matching edit is queued.
  form().committed = typed;
  form().focus.reset();
  view().queued_edit = Edit{Edit::SetFieldValue{"name", {std::string("typed")}}};
  // Kept for comparison, because "view.continuous" would flip this value if the queued command
  // ran.
  const bool continuous = view().continuous;
  app->queued_commands = {{"view.continuous", view().doc}};
  frame();
  Focus back = typed;
  // The returned entry equals the typing except that it asks for the keyboard focus again, so the
  // user can go on from the same text.
  back.grab_focus = true;
  EXPECT_EQ(form().focus, back);
  EXPECT_FALSE(form().committed);
  EXPECT_EQ(view().continuous, continuous);  // the command queued with it did not run
  EXPECT_EQ(app->notice.text, "Fill in name failed: \"name\" is read-only");
}

TEST_F(EditQueue, AnAcceptedFillReloadsTheOpenFieldFromTheDocument) {
  open();
  // Both records still carry the selection "old". After the edit the focus must read "new" there,
  // a value that can come only from rereading the document.
  form().committed = Focus{.name = "name", .text = "new", .selection = {"old"}};
  form().focus = Focus{.name = "name", .text = "new", .selection = {"old"}};
  view().queued_edit = Edit{Edit::SetFieldValue{"name", {std::string("new")}}};
  // Called without a frame, so the return value can be checked: true for an applied edit, and also
  // true below when the queue is empty.
  EXPECT_TRUE(app->apply_queued_edit(*app->active_tab));
  EXPECT_EQ(form().focus, (Focus{.name = "name", .text = "new", .selection = {"new"}}));
  // With nothing queued there is nothing to apply.
  EXPECT_TRUE(app->apply_queued_edit(*app->active_tab));
}

TEST_F(EditQueue, ANewCommentOnTheAskedPageIsSelectedAndTheToolReturns) {
  open();
  const auto note = [](std::uint32_t page) {
    folium_annot::NewAnnotation a;
    a.shape = folium_annot::Shape::Note{{}, {100, 700}};
    a.page = page;
    a.contents = "note";
    return Edit{Edit::AddAnnotation{a}};
  };
  using Pair = std::pair<std::uint64_t, std::uint64_t>;
  // Two rounds are needed to show that the newest note is picked rather than the first. Indices on
  // page 1 run note 0, pop-up 1, note 2, pop-up 3, so the rounds expect 0 and then 2.
  for (int i = 0; i < 2; ++i) {
    tools_of(*app).active_page_tool = folium_ui::PageTool::AddText;
    view().queued_edit = note(1);
    // The request names the page index on which the new comment is expected. It is used up by the
    // step, as the last check of the loop shows.
    comments().select_new_comment = 1;
    comments().reveal_selection = false;
    EXPECT_TRUE(app->process_pending_edits());
    // Each note comes with its pop-up, listed after it.
    EXPECT_EQ(view().selected_comment, Pair(1, 2 * i));
    EXPECT_TRUE(comments().reveal_selection);
    EXPECT_EQ(tools_of(*app).active_page_tool, folium_ui::PageTool::None);
    EXPECT_FALSE(comments().select_new_comment);
  }
  // A page without comments selects none.
  view().queued_edit = Edit{Edit::RotatePages{{3}, 90}};
  // The loop left comment 2 of page 1 selected. Asking for a comment on page 3, which has none,
  // must clear that selection instead of keeping the old one.
  comments().select_new_comment = 3;
  EXPECT_TRUE(app->process_pending_edits());
  EXPECT_FALSE(view().selected_comment);
}

TEST_F(EditQueue, ACameraRequestRunsOnceInTheFrame) {
  open();
  using folium_ui::camera_ui::CameraRequest;
  folium_ui::camera_ui::CameraTab& camera = camera_capture_of(*app).tab(view().doc);
  // Without a photo page the camera's turn changes nothing.
  camera.request = CameraRequest{CameraRequest::Kind::Rotate, true};
  const auto generation = doc().generation;
  frame();
  // The request is consumed even though there was nothing to turn, so it cannot come back in a
  // later frame.
  EXPECT_FALSE(camera.request);
  EXPECT_EQ(doc().generation, generation);
  // Leaving the camera tool, then a command.
  tools_of(*app).active_page_tool = folium_ui::PageTool::EnhanceCamera;
  const bool continuous = view().continuous;
  // A Leave request can carry a command id to run once the tool has been put away. Both effects
  // are expected from the single frame below.
  camera.request = CameraRequest{CameraRequest::Kind::Leave, false, "view.continuous"};
  frame();
  EXPECT_EQ(tools_of(*app).active_page_tool, folium_ui::PageTool::None);
  EXPECT_NE(view().continuous, continuous);
  frame();
  // The command is a toggle, so a second run would bring the old value back and this check would
  // fail.
  EXPECT_NE(view().continuous, continuous);  // run once
}

}  // namespace
