// The header and footer, watermark and background dialog without a window: its titles by
// kind and verb, the commands that open it, OK applying the draft's edit, and Escape or
// Cancel applying nothing.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/content/marks.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "dialogs/dialog_screen.hpp"
#include "screen_names.hpp"

namespace marks_dialog_tests {

using namespace screen_test_names;
namespace mu = folium_ui::marks_ui;

// The app screen the tests of this dialog work on, built afresh for a test or a table row so that
// no open dialog, draft or mark carries over. The language is set to English before anything is
// drawn, because titles and buttons are looked up by their English words. The document has three
// blank pages, so a range such as 2 to 3 is a valid one.
struct Rig : folium_ui::testing::DialogScreen {
  Rig() {
    app->prefs.language = "en";
    open(folium_testing::blank_pdf(3));
  }
  // The draft is found by the dialog's id "Marks", whichever kind is open. The base's template has
  // to be named in full because this member hides it, and the result is dereferenced unchecked, so
  // the id must name a draft of this type.
  mu::MarksDraft& draft() { return *DialogScreen::draft<mu::MarksDraft>(DialogId{"Marks"}); }
};

TEST(MarksDialog, CommandsOpenTheKindWithItsTitle) {
  // Bates numbering has no page or title of its own: it opens the header and footer page. Only the
  // ".update" command changes the verb, from "Add" to "Update".
  const struct {
    const char* command;
    Dialog dialog;
    const char* title;
  } rows[] = {
      {"edit.header_footer", Dialog::on_page("Marks", "HeaderFooter"), "Add Header and Footer"},
      {"edit.bates", Dialog::on_page("Marks", "HeaderFooter"), "Add Header and Footer"},
      {"edit.header_footer.update", Dialog::on_page("Marks", "HeaderFooter"),
       "Update Header and Footer"},
      {"edit.watermark", Dialog::on_page("Marks", "Watermark"), "Add Watermark"},
      {"edit.background", Dialog::on_page("Marks", "Background"), "Add Background"},
  };
  for (const auto& row : rows) {
    Rig rig;
    if (std::string_view(row.command).ends_with(".update")) {
      // Updating is offered for marks the document has.
      rig.app->session.get_mut(rig.app->tabs[0]->view.doc)->marks = {
          folium_edit::MarkKind::HeaderFooter};
    }
    rig.command(row.command);
    // The dialog is an optional, so the row must stop here when the command opened nothing; the
    // next lines dereference it.
    ASSERT_TRUE(rig.app->dialog) << row.command;
    EXPECT_EQ(*rig.app->dialog, row.dialog) << row.command;
    EXPECT_TRUE(rig.shows(row.title)) << row.command;
    EXPECT_TRUE(rig.shows("Page Range Options")) << row.command;
    EXPECT_TRUE(rig.has(Role::Button, "OK")) << row.command;
    EXPECT_EQ(folium_ui::dialogs::content_width(*rig.app->dialog), 720);
  }
}

TEST(MarksDialog, OkAppliesTheDraftToItsPages) {
  Rig rig;
  rig.command("edit.header_footer");
  // Text 4 is the centre of the footer: the six texts run left, centre, right for the header, then
  // the same for the footer.
  rig.draft().header_footer.texts[4] = "Page <<1>> of <<n>>";
  // Not all pages but 2 to 3, counted from 1; the parity is left at its default.
  rig.draft().range = {false, 2, 3};
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_TRUE(rig.doc().modified);
  EXPECT_EQ(rig.doc().marks, std::vector<folium_edit::MarkKind>{folium_edit::MarkKind::HeaderFooter});
  // A missing notice and an empty one count alike here: applying the marks has nothing to tell the
  // user.
  EXPECT_EQ(rig.app->notice.text.value_or(""), "");
}

TEST(MarksDialog, EscapeAndCancelApplyNothing) {
  // Both ways out run the same checks, each on its own document.
  for (const bool escape : {true, false}) {
    Rig rig;
    rig.command("edit.watermark");
    rig.draft().watermark_text = "DRAFT";
    if (escape) {
      rig.h.key(loom_ui::gui::Key::Escape);
      rig.settle();
    } else {
      rig.click(Role::Button, "Cancel");
    }
    EXPECT_FALSE(rig.app->dialog);
    EXPECT_FALSE(rig.doc().modified);
    // The draft stays as it was edited.
    EXPECT_EQ(rig.draft().watermark_text, "DRAFT");
  }
}

// Background's OK waits for a background: with none chosen it is disabled and a press
// applies nothing; a picture file or a colour other than white enables it.
TEST(MarksDialog, BackgroundsOkWaitsForABackground) {
  // The source and the file vary separately: a file counts only while the file source is on, and
  // that source counts only with a file. White, {1, 1, 1}, is the colour that stands for no
  // background.
  const struct {
    const char* what;
    bool from_file, with_file;
    std::array<double, 3> colour;
    bool ready;
  } rows[] = {
      {"nothing chosen", false, false, {1, 1, 1}, false},
      {"a file picked but the colour source on", false, true, {1, 1, 1}, false},
      {"the file source without a file", true, false, {1, 1, 1}, false},
      {"a picture file", true, true, {1, 1, 1}, true},
      {"a colour", false, false, {0.9, 0.95, 1}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig;
    rig.command("edit.background");
    rig.draft().from_file = row.from_file;
    // One byte is enough of a file here, since readiness depends on a file being there and not on
    // what it holds.
    if (row.with_file)
      rig.draft().file = mu::ChosenFile{"paper.png", folium_cos::bytes::make_buffer(std::vector<std::uint8_t>{1})};
    rig.draft().background.color = row.colour;
    rig.settle();
    // The predicate, the edit and the button must agree. If edit_of were stricter than the button,
    // OK could be pressed with no edit to apply.
    EXPECT_EQ(mu::background_chosen(rig.draft()), row.ready);
    EXPECT_EQ(mu::edit_of(rig.draft(), mu::MarksKind::Background, 3).has_value(), row.ready);
    const auto ok = rig.node(Role::Button, "OK");
    EXPECT_EQ(ok.flags.disabled, !row.ready);
    if (!row.ready) {
      rig.click(Role::Button, "OK");
      EXPECT_TRUE(rig.app->dialog);
      EXPECT_FALSE(rig.doc().modified);
    }
  }
  // A watermark's OK waits for its text.
  Rig rig;
  rig.command("edit.watermark");
  rig.settle();
  // The draft is changed directly, so frames must be drawn before the registry shows the button's
  // new state.
  EXPECT_TRUE(rig.node(Role::Button, "OK").flags.disabled);
  rig.draft().watermark_text = "DRAFT";
  rig.settle();
  EXPECT_FALSE(rig.node(Role::Button, "OK").flags.disabled);
}

TEST(MarksDialog, TheEditOfEachKind) {
  mu::MarksDraft draft;
  draft.watermark_text = "DRAFT";
  draft.update = true;
  // Page 2 alone, counted from 1; the edit carries it as index 1.
  draft.range = {false, 2, 2};
  draft.file = mu::ChosenFile{"logo.png", folium_cos::bytes::make_buffer(std::vector<std::uint8_t>{1})};
  // The file goes with the edit only while the file source is chosen.
  const auto text = mu::edit_of(draft, mu::MarksKind::Watermark, 3);
  ASSERT_TRUE(text);
  const auto* w = text->get_if<Edit::SetWatermark>();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->pages, (folium_engine::Pages{1}));
  EXPECT_EQ(w->text, "DRAFT");
  // A file is in the draft, but the text source is on, so the edit has no picture.
  EXPECT_FALSE(w->picture);
  EXPECT_TRUE(w->update);
  draft.from_file = true;
  const auto background = mu::edit_of(draft, mu::MarksKind::Background, 3);
  ASSERT_TRUE(background);
  const auto* b = background->get_if<Edit::SetBackground>();
  ASSERT_TRUE(b && b->picture);
  EXPECT_EQ(b->picture->name, "logo.png");
  // Pages 5 to 9 all lie past a document of three, so the range selects nothing to mark.
  draft.range = {false, 5, 9};
  EXPECT_FALSE(mu::edit_of(draft, mu::MarksKind::HeaderFooter, 3));
  // The verb stays a placeholder in the template; the shown titles have "Add" or "Update" in its
  // place.
  EXPECT_EQ(mu::title_template(mu::MarksKind::Background), "{verb} Background");
}

// The picture file is asked for with the one filter "PDF or image"; it lands in the draft only
// while a dialog of the same kind is open when it arrives.
TEST(MarksDialog, ThePictureFileArrivesOnlyForItsOpenDialog) {
  const folium_testing::TempDir dir;
  folium_testing::write_file(dir / "logo.png", "picture bytes");
  for (const bool still_open : {true, false}) {
    Rig rig;
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;
    auto& pickers = file_dialogs_of(*rig.app).pickers;
    // Stands in for the system's file dialog: it keeps the filters it was asked with and answers
    // with the one path. The captured locals outlive the calls made below.
    pickers.show = [&](folium_ui::pickers::AskKind, const folium_ui::FileDialogRequest& request) {
      filters = request.filters;
      return folium_ui::pickers::DialogAnswer{folium_ui::pickers::DialogAnswer::State::Paths,
                                              {(dir / "logo.png").string()}};
    };
    // Runs the job at once on the calling thread, so the answer is already waiting when browse()
    // returns and the test needs no timing.
    pickers.start = [](std::function<void()> body) -> std::expected<void, folium_engine::jobs::JobsError> {
      body();
      return {};
    };
    rig.command("edit.background");
    mu::browse(*rig.app, mu::MarksKind::Background);
    // Another kind is opened after the question and before the answer is taken, which is the
    // moment the rule is about.
    if (!still_open) rig.command("edit.watermark");
    file_dialogs_of(*rig.app).take_file_dialog_results();
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].first, "PDF or image");
    EXPECT_EQ(filters[0].second,
              (std::vector<std::string>{"pdf", "png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp",
                                        "jp2", "j2k", "jpx"}));
    if (still_open) {
      ASSERT_TRUE(rig.draft().file);
      EXPECT_EQ(rig.draft().file->name, "logo.png");
      // "picture bytes" is 13 characters long, so the whole file was read.
      EXPECT_EQ(rig.draft().file->bytes->size(), 13u);
    } else {
      EXPECT_FALSE(rig.draft().file);
    }
  }
}

}  // namespace marks_dialog_tests
