// The redaction tool's settings and the marks they make, the screen-to-page conversion of
// the tool's rectangle, and the Redaction Tool Properties, Apply redactions, Remove hidden
// information and Sanitize document dialogs as a user drives them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialog_screen.hpp"
#include "documents/scripted_pickers.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/annot/annot.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/redact/redact.hpp"
#include "folium/ui/redaction/drafts.hpp"
#include "folium/ui/redaction/prefs.hpp"
#include "folium/ui/redaction/search.hpp"
#include "screen_names.hpp"

namespace redaction_prefs_tests {

using namespace screen_test_names;
using folium_ui::redact_ui::Quad;
using folium_ui::redact_ui::RedactPrefs;

// Checks redaction from its settings to the dialogs: settings build edits that add marks, the
// dialogs change those settings or hand edits on, and the hidden-information dialogs work on a
// scan of the document. The first group of dialog tests swaps the service that applies edits for a
// recorder, so the document stays unchanged and the edit labels are compared. The second group
// lets edits reach the document and checks its counts and undo. Test documents are small PDFs
// written object by object, where the order of the objects gives their numbers.
const folium_annot::NewAnnotation& annotation_of(const folium_engine::Edit& edit) {
  const auto* add = edit.get_if<folium_engine::Edit::AddAnnotation>();
  // EXPECT is used because ASSERT cannot return from a function that gives back a value. Callers
  // must pass a single added annotation, so a batch has to be unpacked first.
  EXPECT_NE(add, nullptr);
  return add->annotation;
}

// The reference points into the edit, which must outlive it. Passing a temporary works when the
// field is read within the same full expression, as the overlay tests do.
const folium_annot::Shape::Redaction& shape_of(const folium_engine::Edit& edit) {
  return *annotation_of(edit).shape.get<folium_annot::Shape::Redaction>();
}

TEST(RedactPrefs, DefaultsMakeABlackMarkWithoutOverlay) {
  const RedactPrefs prefs;
  // Corners go top left, top right, bottom left, bottom right, in user space where y grows
  // upwards: y is 100 for the first two and 80 for the last two.
  const Quad quad{10, 100, 90, 100, 10, 80, 90, 80};
  const auto edit = prefs.mark(2, {quad}, "Ana");
  EXPECT_EQ(edit.label().text(), "Add redaction mark");
  const auto& a = annotation_of(edit);
  EXPECT_EQ(a.page, 2u);
  EXPECT_EQ(a.fill, (std::optional<folium_annot::Color>{{0, 0, 0}}));
  EXPECT_EQ(a.color, (folium_annot::Color{0.89, 0.13, 0.13}));
  EXPECT_EQ(a.opacity, 1.0);
  EXPECT_EQ(a.width, 1.0);
  EXPECT_EQ(a.author, "Ana");
  EXPECT_TRUE(a.contents.empty());
  const auto& s = shape_of(edit);
  // Zero stands for text sized to fit the region, which the properties dialog stores when
  // auto-size is ticked.
  EXPECT_EQ(s.font_size, 0);
  EXPECT_EQ(s.text_color, (folium_annot::Color{1, 0, 0}));
  EXPECT_EQ(s.alignment, 1);
  EXPECT_EQ(s.font, folium_annot::OverlayFont::Helvetica);
  EXPECT_FALSE(s.repeat);
  EXPECT_EQ(s.quads, std::vector<Quad>{quad});
  EXPECT_EQ(s.overlay_text, "");
  EXPECT_EQ(prefs.code_set.name, "U.S. FOIA");
}

// use_overlay switches the whole text on or off, and use_codes then picks the source without
// falling back: with no code ticked the text is empty, not the custom text. One code the set lacks
// empties the whole text, so "(b)(6)" is not written alone beside an unknown "(z)".
TEST(RedactPrefs, OverlayTextFromCodesOrCustomText) {
  struct Row {
    const char* what;
    bool use_overlay;
    bool use_codes;
    std::vector<std::string> codes;
    std::string custom;
    std::string text;
  } rows[] = {
      {"codes in the set's order", true, true, {"(b)(6)", "(b)(1)(A)"}, "x", "(b)(1)(A), (b)(6)"},
      {"no code ticked", true, true, {}, "x", ""},
      {"a code the set lacks", true, true, {"(b)(6)", "(z)"}, "x", ""},
      {"the custom text", true, false, {"(b)(6)"}, "Mine", "Mine"},
      {"overlay off", false, false, {"(b)(6)"}, "Mine", ""},
      {"overlay off with codes", false, true, {"(b)(6)"}, "Mine", ""},
  };
  for (const Row& row : rows) {
    RedactPrefs prefs;
    prefs.use_overlay = row.use_overlay;
    prefs.use_codes = row.use_codes;
    prefs.codes = row.codes;
    prefs.custom_text = row.custom;
    EXPECT_EQ(prefs.overlay_text(), row.text) << row.what;
    // The same text must arrive in the mark itself, so the rule is checked both on the settings
    // and on the edit they build.
    EXPECT_EQ(shape_of(prefs.mark(0, {Quad{}}, "")).overlay_text, row.text) << row.what;
  }
}

TEST(RedactPrefs, StyleTravelsIntoTheMark) {
  RedactPrefs prefs;
  // An empty fill means a mark without a fill colour, which differs from the default black.
  prefs.fill.reset();
  prefs.style = {14, {0, 0, 1}, 2, 2, true};
  const auto edit = prefs.mark(0, {Quad{}}, "");
  EXPECT_FALSE(annotation_of(edit).fill);
  const auto& s = shape_of(edit);
  EXPECT_EQ(s.font_size, 14);
  EXPECT_EQ(s.text_color, (folium_annot::Color{0, 0, 1}));
  EXPECT_EQ(s.alignment, 2);
  EXPECT_EQ(s.font, folium_annot::OverlayFont::Courier);
  EXPECT_TRUE(s.repeat);
  // The style holds the font as a number: 1 gives Times and 2, used above, gives Courier.
  prefs.style.font = 1;
  EXPECT_EQ(shape_of(prefs.mark(0, {Quad{}}, "")).font, folium_annot::OverlayFont::Times);
}

// Ticking keeps the codes ordered and free of duplicates: "(b)(6)" is ticked twice and before
// "(b)(1)(A)", yet the list holds each once with "(b)(1)(A)" first.
TEST(RedactPrefs, SwitchingTheCodeSetUnticksChoosingTheCurrentKeeps) {
  const auto& sets = folium_redact::codes::CODE_SETS;
  RedactPrefs prefs;
  folium_ui::redact_ui::tick_code(prefs, "(b)(6)", true);
  folium_ui::redact_ui::tick_code(prefs, "(b)(1)(A)", true);
  folium_ui::redact_ui::tick_code(prefs, "(b)(6)", true);
  EXPECT_EQ(prefs.codes, (std::vector<std::string>{"(b)(1)(A)", "(b)(6)"}));
  // This set is already the current one, so choosing it must not clear the two ticks.
  folium_ui::redact_ui::choose_code_set(prefs, sets[0]);
  EXPECT_EQ(prefs.codes.size(), 2u);
  folium_ui::redact_ui::tick_code(prefs, "(b)(1)(A)", false);
  EXPECT_EQ(prefs.codes, std::vector<std::string>{"(b)(6)"});
  // Codes belong to their set, so moving to another one clears them. A leftover code that the new
  // set lacks would empty the overlay text.
  folium_ui::redact_ui::choose_code_set(prefs, sets[1]);
  EXPECT_TRUE(prefs.codes.empty());
  EXPECT_EQ(prefs.code_set.id, "privacy-act");
}

// The tool's rectangle corners: the page's screen rectangle to its user space.
TEST(RedactToUser, CornersOfThePageRectangle) {
  const auto info = folium_render::inspect::PageInfo::make("1", {0, 0, 612, 792}, {0, 0, 612, 792}, 0, 1);
  struct Row {
    std::uint16_t view;
    loom_ui::gui::Vec2 point;
    double x, y;
  } rows[] = {
      {0, {100, 50}, 0, 792},     // top left: (x0, y1)
      {0, {712, 842}, 612, 0},    // bottom right: (x1, y0)
      {0, {406, 446}, 306, 396},  // the middle
      {90, {100, 50}, 0, 0},      // top left of a view turned by 90: (x0, y0)
  };
  for (const Row& row : rows) {
    folium_ui::canvas::PageXform xf;
    // The rectangle is 612 by 792 pixels, so one pixel is one point. Screen y grows downwards and
    // page y upwards: the point (406, 446) gives x = 406 - 100 = 306 and y = 792 - (446 - 50) =
    // 396.
    xf.rect = {100, 50, 712, 842};
    xf.size = {612, 792};
    xf.rotation = row.view;
    const auto [x, y] = folium_ui::canvas::screen_to_user(xf, info, row.point);
    // Compared with a tolerance, since the conversion goes through floating-point arithmetic.
    EXPECT_NEAR(x, row.x, 0.01) << row.view << " " << row.point.x;
    EXPECT_NEAR(y, row.y, 0.01) << row.view << " " << row.point.x;
  }
}

TEST(RedactDialogs, RegisteredWithTheirWidthsBodiesAndTheSettingsDraft) {
  const auto& registry = folium_ui::dialogs::dialog_registry();
  struct Row {
    DialogId id;
    float width;
  } rows[] = {{DialogId{"RedactProps"}, 380}, {DialogId{"RedactApply"}, 420},
              {DialogId{"RedactSearch"}, 420}, {DialogId{"RedactPages"}, 520}};
  for (const Row& row : rows) {
    const auto* entry = registry.find(row.id);
    // Stops the test on a missing dialog, because the next lines read through the pointer.
    ASSERT_NE(entry, nullptr) << row.width;
    EXPECT_EQ(entry->width, row.width);
    EXPECT_NE(entry->host_body, nullptr) << row.width;
  }
  const auto* draft = registry.draft(DialogId{"RedactProps"});
  ASSERT_NE(draft, nullptr);
  // The stored type must be exactly RedactPrefs, the type by which the tests below ask for this
  // dialog's draft.
  EXPECT_EQ(*draft->type, typeid(RedactPrefs));
  EXPECT_TRUE(draft->with_app);
}

TEST(RedactDialogs, ApplyTextsSingularAndPlural) {
  EXPECT_EQ(folium_ui::redact_ui::apply_text(1),
            "You are about to apply 1 redaction mark. Text, images and drawings under the marks, "
            "and comments and form fields that overlap them, are removed permanently.");
  // Zero takes the plural, like three; the singular is for exactly one.
  for (std::size_t n : {0u, 3u})
    EXPECT_EQ(folium_ui::redact_ui::apply_text(n),
              "You are about to apply " + std::to_string(n) +
                  " redaction marks. Text, images and drawings under the marks, and comments "
                  "and form fields that overlap them, are removed permanently.");
}

// A one-page document with `marks` Redact annotations.
std::string marked_pdf(int marks) {
  // Objects are numbered from 1 in the order of the list: catalog 1, page tree 2, page 3, so the
  // marks start at 4. Two marks give "/Annots [4 0 R 5 0 R ]".
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
  std::string annots;
  for (int i = 0; i < marks; ++i) annots += std::to_string(4 + i) + " 0 R ";
  objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" +
                    (marks > 0 ? " /Annots [" + annots + "]" : std::string()) + " >>");
  // Has to append the marks in the order the references above were built, straight after the page,
  // or the numbers would point at other objects.
  for (int i = 0; i < marks; ++i)
    objects.push_back("<< /Type /Annot /Subtype /Redact /Rect [10 10 50 50] >>");
  return folium_testing::write_pdf(objects);
}

struct Screen : folium_ui::testing::DialogScreen {
  std::vector<std::string> edits;
  Screen() {
    // Replaces the real service, so an edit is recorded by its label and the document stays as it
    // was opened. Returning true makes the dialogs treat the edit as accepted. The lambda holds
    // this screen's address, so a Screen must stay where it was built.
    app->dialog_host.services.apply_edit = [this](folium_engine::Edit e) {
      edits.push_back(e.label().text());
      return true;
    };
  }
  // Reads the draft by the dialog's id. It remains readable after the dialog closes, which the
  // properties test relies on.
  RedactPrefs& prefs() { return *draft<RedactPrefs>(DialogId{"RedactProps"}); }
};

TEST(RedactApplyDialog, OpensOverMarksAndAppliesThemWithTheCountTold) {
  struct Row {
    int marks;
    std::string shown;
    std::string toast;
  } rows[] = {
      {3, folium_ui::redact_ui::apply_text(3),
       "Applied 3 redaction marks. Save to remove the content from the file."},
      {1, folium_ui::redact_ui::apply_text(1),
       "Applied 1 redaction mark. Save to remove the content from the file."},
  };
  for (const Row& row : rows) {
    Screen s;
    s.open(marked_pdf(row.marks), "m.pdf");
    s.command("redact.apply");
    ASSERT_TRUE(s.app->dialog) << row.marks;
    EXPECT_EQ(s.app->dialog->kind, DialogId{"RedactApply"});
    EXPECT_TRUE(s.shows(row.shown)) << row.marks;
    EXPECT_TRUE(s.has(Role::Button, "Apply"));
    s.click(Role::Button, "Apply");
    EXPECT_FALSE(s.app->dialog);
    // One edit covers the marks together, whether there are three or one.
    EXPECT_EQ(s.edits, std::vector<std::string>{"Apply redactions"});
    EXPECT_EQ(s.app->notice.text, row.toast);
  }
  // Without marks the command is refused and nothing opens; Cancel applies nothing.
  Screen none;
  none.open(marked_pdf(0), "n.pdf");
  // Called on the application directly so that the refusal can be read from the return value.
  EXPECT_FALSE(none.app->execute("redact.apply"));
  // Lets pending work finish first, so that a dialog opening late would still be caught by the
  // next check.
  none.settle();
  EXPECT_FALSE(none.app->dialog);
  EXPECT_TRUE(none.edits.empty());
  Screen cancel;
  cancel.open(marked_pdf(2), "c.pdf");
  cancel.command("redact.apply");
  cancel.click(Role::Button, "Cancel");
  EXPECT_FALSE(cancel.app->dialog);
  EXPECT_TRUE(cancel.edits.empty());
}

TEST(RedactPropsDialog, EveryChangeTakesEffectAtOnceAndCancelKeepsIt) {
  Screen s;
  s.open(marked_pdf(0), "p.pdf");
  s.command("redact.properties");
  ASSERT_TRUE(s.app->dialog);
  EXPECT_EQ(s.app->dialog->kind, DialogId{"RedactProps"});
  EXPECT_TRUE(s.shows("Redaction Tool Properties"));

  // "No colour" removes the fill; unticking it gives black back.
  s.click(Role::CheckBox, "No colour");
  EXPECT_FALSE(s.prefs().fill);
  s.click(Role::CheckBox, "No colour");
  EXPECT_EQ(s.prefs().fill, (std::optional<folium_ui::redact_ui::Rgb>{{0, 0, 0}}));

  // The overlay rows wait for "Use overlay text".
  EXPECT_TRUE(s.node(Role::TextField, "Custom text:").flags.disabled);
  // Until this is ticked the rows below are disabled, so it has to come before the custom text is
  // set.
  s.click(Role::CheckBox, "Use overlay text");
  EXPECT_TRUE(s.prefs().use_overlay);
  EXPECT_FALSE(s.node(Role::TextField, "Custom text:").flags.disabled);
  s.act(Role::TextField, "Custom text:", loom_ui::gui::ActionKind::SetValue, "Withheld");
  EXPECT_EQ(s.prefs().custom_text, "Withheld");
  EXPECT_EQ(s.prefs().overlay_text(), "Withheld");

  // The codes: ticked in one order, written in the set's.
  EXPECT_TRUE(s.node(Role::CheckBox, "(b)(6)").flags.disabled);
  // Codes and custom text exclude each other: ticking this enables the code boxes and disables the
  // text field, whose "Withheld" is then left out of the overlay.
  s.click(Role::CheckBox, "Redaction code:");
  EXPECT_TRUE(s.prefs().use_codes);
  EXPECT_TRUE(s.node(Role::TextField, "Custom text:").flags.disabled);
  s.click(Role::CheckBox, "(b)(6)");
  s.click(Role::CheckBox, "(b)(1)(A)");
  EXPECT_EQ(s.prefs().overlay_text(), "(b)(1)(A), (b)(6)");

  // Auto-size off shows 10 pt; on again stores 0.
  s.click(Role::CheckBox, "Auto-size text to fit redaction region");
  // Zero is the stored form of auto-size, so leaving it needs a real size to start from, here 10.
  EXPECT_EQ(s.prefs().style.font_size, 10);
  s.click(Role::CheckBox, "Auto-size text to fit redaction region");
  EXPECT_EQ(s.prefs().style.font_size, 0);

  s.click(Role::CheckBox, "Repeat overlay text");
  s.click(Role::CheckBox, "Right");
  EXPECT_TRUE(s.prefs().style.repeat);
  // The alignment is a number, and "Right" stores 2.
  EXPECT_EQ(s.prefs().style.align, 2);

  // Cancel closes and keeps every change.
  s.click(Role::Button, "Cancel");
  EXPECT_FALSE(s.app->dialog);
  // The dialog writes straight into the settings, so Cancel has nothing to take back.
  EXPECT_EQ(s.prefs().style.align, 2);
  EXPECT_EQ(s.prefs().overlay_text(), "(b)(1)(A), (b)(6)");
  // The settings outlive the dialog: opening it again starts from them.
  s.command("redact.properties");
  EXPECT_TRUE(s.prefs().use_codes);
}

TEST(RedactPages, TheChosenPagesAreMarkedOverTheirWholeBoxes) {
  std::vector<folium_render::inspect::PageInfo> pages;
  for (int i = 0; i < 5; ++i)
    pages.push_back(folium_render::inspect::PageInfo::make("", {0, 0, 612, 792}, {10, 20, 600, 780}, 0, 1));
  // The quad follows the second box given above, (10, 20) to (600, 780), and not the larger 612 by
  // 792 one. Its corners run top left, top right, bottom left, bottom right.
  EXPECT_EQ(folium_ui::redact_ui::page_quad(pages[0]), (Quad{10, 780, 600, 780, 10, 20, 600, 20}));
  const RedactPrefs prefs;
  using folium_ui::redact_ui::PageRange;
  // The span counts pages from 1 with both ends included, while the current page and the marked
  // pages count from 0: pages 2 to 4 give 1, 2, 3. A span is cut at the last page, so 4 to 9 of
  // five pages marks 3 and 4.
  struct Row {
    const char* what;
    PageRange range;
    std::size_t current;
    std::string label;
    std::vector<std::uint32_t> marked;
  } rows[] = {
      {"pages 2 to 4 of 5", {false, 2, 4}, 0, "Mark pages for redaction", {1, 2, 3}},
      {"the current page 3 alone", {true, 1, 5}, 2, "Add redaction mark", {2}},
      {"a span past the end", {false, 4, 9}, 0, "Mark pages for redaction", {3, 4}},
      {"one page of a span", {false, 5, 5}, 0, "Add redaction mark", {4}},
      {"an empty span", {false, 6, 9}, 0, "", {}},
      {"no current page", {true, 1, 1}, 7, "", {}},
  };
  for (const Row& row : rows) {
    const auto edit = folium_ui::redact_ui::pages_edit(prefs, row.range, row.current, pages, "Ana");
    // With nothing to mark there is no edit at all, rather than an empty batch that would still
    // take up an undo step.
    if (row.marked.empty()) {
      EXPECT_FALSE(edit) << row.what;
      continue;
    }
    ASSERT_TRUE(edit) << row.what;
    EXPECT_EQ(edit->label().text(), row.label) << row.what;
    std::vector<std::uint32_t> marked;
    // Several pages come as a batch of added marks and one page as a plain added mark. That is why
    // the label differs between them, and why both forms are read here.
    if (const auto* batch = edit->get_if<folium_engine::Edit::Batch>()) {
      for (const auto& e : batch->edits) marked.push_back(annotation_of(e).page);
    } else {
      marked.push_back(annotation_of(*edit).page);
    }
    EXPECT_EQ(marked, row.marked) << row.what;
  }
}

TEST(RedactPagesDialog, OpensOnTheCurrentPageRaisesToAndMarksOnOk) {
  Screen s;
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
  // The three pages become objects 3, 4 and 5, as the page tree's list of kids expects.
  for (int i = 0; i < 3; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  s.open(folium_testing::write_pdf(objects), "three.pdf");
  s.command("redact.pages");
  ASSERT_TRUE(s.app->dialog);
  EXPECT_EQ(s.app->dialog->kind, DialogId{"RedactPages"});
  // Points at the live draft, so the checks below see each change the dialog makes without asking
  // for it again.
  auto* range = s.draft<folium_ui::redact_ui::PageRange>(DialogId{"RedactPages"});
  ASSERT_NE(range, nullptr);
  // The dialog starts on the current page alone, with the span already set to the whole document,
  // 1 to 3.
  EXPECT_TRUE(range->current_page);
  EXPECT_EQ(range->from_page, 1);
  EXPECT_EQ(range->to_page, 3);
  EXPECT_TRUE(s.shows("of 3"));
  EXPECT_TRUE(s.node(Role::TextField, "Pages from").flags.disabled);
  s.click(Role::CheckBox, "Pages from");
  EXPECT_FALSE(range->current_page);
  EXPECT_FALSE(s.node(Role::TextField, "Pages from").flags.disabled);
  // The end is lowered to 1 first so that raising the start to 2 crosses it. In the other order
  // the start would not be what moves the end.
  s.act(Role::TextField, "to", loom_ui::gui::ActionKind::SetValue, "1");
  s.act(Role::TextField, "Pages from", loom_ui::gui::ActionKind::SetValue, "2");
  EXPECT_EQ(range->from_page, 2);
  EXPECT_EQ(range->to_page, 2) << "to is raised to from";
  s.act(Role::TextField, "to", loom_ui::gui::ActionKind::SetValue, "3");
  s.click(Role::Button, "OK");
  EXPECT_FALSE(s.app->dialog);
  // Pages 2 and 3 are marked by a single batch, so one label is recorded.
  EXPECT_EQ(s.edits, std::vector<std::string>{"Mark pages for redaction"});
}

TEST(RedactSearchDialog, MarkAllAndEnterMarkTheHitsAndTheDialogStaysOpen) {
  // The word stands once with a capital and once without. The default search ignores case, so
  // "secret" finds both.
  const std::string content = "BT /F1 24 Tf 72 600 Td (Secret plan) Tj ET BT /F1 24 Tf 72 400 Td (no secret) Tj ET";
  const std::string pdf =
      folium_testing::font_page_pdf(content, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  Screen s;
  s.open(pdf, "s.pdf");
  s.command("redact.search");
  ASSERT_TRUE(s.app->dialog);
  EXPECT_EQ(s.app->dialog->kind, DialogId{"RedactSearch"});
  auto* draft = s.draft<folium_ui::redact_ui::SearchDraft>(DialogId{"RedactSearch"});
  ASSERT_NE(draft, nullptr);
  // Blanks only: nothing marked, "No matches." shown.
  s.act(Role::TextField, "Text to find", loom_ui::gui::ActionKind::SetValue, "   ");
  s.click(Role::Button, "Mark all");
  EXPECT_TRUE(s.edits.empty());
  // Zero means a search that found nothing, while an empty value means no search yet. The
  // difference decides whether "No matches." is shown.
  EXPECT_EQ(draft->marked, std::optional<std::size_t>(0));
  EXPECT_TRUE(s.shows("No matches."));
  s.act(Role::TextField, "Text to find", loom_ui::gui::ActionKind::SetValue, "secret");
  s.click(Role::Button, "Mark all");
  // The two hits are marked by one edit; the count comes from the draft and not from the number of
  // edits.
  EXPECT_EQ(s.edits, std::vector<std::string>{"Mark for redaction"});
  EXPECT_EQ(draft->marked, std::optional<std::size_t>(2));
  EXPECT_TRUE(s.shows("2 match(es) marked for redaction."));
  ASSERT_TRUE(s.app->dialog) << "Mark all keeps the dialog open";
  // Enter in the text field searches as Mark all does.
  s.act(Role::TextField, "Text to find", loom_ui::gui::ActionKind::Focus);
  s.h.key(loom_ui::gui::Key::Enter);
  s.draw();
  s.draw();
  // The recorder left the document unmarked, so Enter finds the same hits again and hands on a
  // second edit.
  EXPECT_EQ(s.edits.size(), 2u);
  ASSERT_TRUE(s.app->dialog);
  // The text options wait out the patterns.
  EXPECT_FALSE(s.node(Role::CheckBox, "Whole words only").flags.disabled);
  s.click(Role::CheckBox, "Patterns");
  // The mode is a number: 2 is the pattern search, and 1, used by the import test, is the list of
  // words.
  EXPECT_EQ(draft->mode, 2);
  EXPECT_TRUE(s.node(Role::CheckBox, "Whole words only").flags.disabled);
  EXPECT_TRUE(s.node(Role::CheckBox, "Case-sensitive").flags.disabled);
  // Opening again clears the count and keeps the rest.
  s.click(Role::Button, "Cancel");
  EXPECT_FALSE(s.app->dialog);
  s.command("redact.search");
  // The draft is the same object after closing and reopening, so the old pointer still shows that
  // the count was cleared and the text kept.
  EXPECT_FALSE(draft->marked);
  EXPECT_EQ(draft->text, "secret");
}

// A page of Helvetica words and, when `blind`, a line drawn with a Type3 font whose glyph
// names are no standard names, whose codes are control codes and which has no ToUnicode:
// its glyphs give no text.
std::string search_pdf(bool blind) {
  // The doubled backslashes put the octal escapes \001 and \002 into the PDF string, so the page
  // shows control codes and not printable letters.
  const std::string content = std::string("BT /F1 24 Tf 72 600 Td (Secret plan) Tj ET") +
                              (blind ? " BT /T3 24 Tf 72 400 Td (\\001\\002\\001\\002) Tj ET" : "");
  // A Type3 glyph is a small drawing: d1 states its width and bounding box, and the rest fills a
  // square. The page therefore has visible marks that no text can be read from.
  const std::string glyph = "750 0 0 0 750 750 d1 0 0 750 750 re f";
  // The order fixes the object numbers the entries use: 4 is the page content, 5 the Helvetica
  // font, 6 the Type3 font and 7 the glyph drawing that both of its glyph names share.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R /T3 6 0 R >> >> >>",
      folium_testing::stream_object(content),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /Xqzglyph 7 0 R /Yqzglyph 7 0 R >> "
      "/Encoding << /Type /Encoding /Differences [1 /Xqzglyph /Yqzglyph] >> "
      "/FirstChar 1 /LastChar 2 /Widths [750 750] /Resources << >> >>",
      folium_testing::stream_object(glyph),
  });
}

TEST(RedactSearchDialog, TextThatCannotBeSearchedIsToldBesideTheCount) {
  const std::string line = "Some pages have text that can't be searched; mark those areas by hand.";
  struct Row {
    const char* what;
    bool blind;
    const char* find;
    const char* count;
  } rows[] = {
      {"every glyph reads", false, "secret", "1 match(es) marked for redaction."},
      {"a hit beside unreadable glyphs", true, "secret", "1 match(es) marked for redaction."},
      {"no hit beside unreadable glyphs", true, "nowhere", "No matches."},
  };
  for (const Row& row : rows) {
    Screen s;
    s.open(search_pdf(row.blind), "b.pdf");
    s.command("redact.search");
    s.act(Role::TextField, "Text to find", loom_ui::gui::ActionKind::SetValue, row.find);
    s.click(Role::Button, "Mark all");
    EXPECT_TRUE(s.shows(row.count)) << row.what;
    // The line depends on whether the page has unreadable glyphs and not on hits: it shows beside
    // "No matches." as well as beside a match, and stays away when the whole page reads.
    EXPECT_EQ(s.shows(line), row.blind) << row.what;
    // Opening again forgets the last search's lines.
    s.click(Role::Button, "Cancel");
    s.command("redact.search");
    // The reopened dialog has searched nothing yet, so a line left from before would describe a
    // search that no longer counts.
    EXPECT_FALSE(s.shows(line)) << row.what;
  }
}

// Import list… reads one text file of at most 1 MiB into the word list: a file of exactly
// that size is taken (its distinct terms, the list chosen), one byte more is refused with a
// toast and changes nothing, and an answer that comes after the dialog closed is dropped.
TEST(RedactSearchDialog, ImportListTakesAFileUpToOneMebibyteWhileTheDialogIsOpen) {
  constexpr std::size_t kCap = 1048576;
  folium_testing::TempDir dir;
  // Padding with line breaks brings the file to the exact size without adding a term, since blank
  // lines are skipped. Terms are trimmed and repeats dropped with case kept apart: "Budget", "
  // budget ", "Budget", "plan" give three.
  const auto list_of = [](std::size_t size) {
    std::string text = "Budget\n budget \nBudget\nplan\n";
    text.resize(size, '\n');
    return text;
  };
  folium_testing::write_file(dir / "words.txt", list_of(kCap));
  // One byte past the limit with the same terms, so the size alone can cause the refusal.
  folium_testing::write_file(dir / "big.txt", list_of(kCap + 1));
  struct Row {
    const char* what;
    std::string file;
    bool close_first;
    std::string words;
    std::uint8_t mode;
    std::optional<std::string> toast;
  } rows[] = {
      {"exactly 1 MiB", "words.txt", false, "Budget\nbudget\nplan", 1, std::nullopt},
      {"one byte more", "big.txt", false, "kept", 1, "big.txt is too large for a word list (at most 1 MB)."},
      {"answered after closing", "words.txt", true, "kept", 1, std::nullopt},
  };
  for (const Row& row : rows) {
    Screen s;
    // Holds the work that would otherwise start at once, so that the test can close the dialog
    // between the click and the answer.
    std::vector<std::function<void()>> waiting;
    std::vector<std::pair<folium_ui::pickers::AskKind, folium_ui::pickers::DialogRequest>> asked;
    std::vector<folium_ui::pickers::DialogAnswer> answers{scripted_pickers::paths({(dir / row.file).string()})};
    auto& dialogs = folium_ui::file_dialogs_of(*s.app);
    // Comes before start is replaced below, so that the holding version is the one in force when
    // the button is clicked.
    scripted_pickers::install(dialogs.pickers, asked, answers);
    // The read waits until the test lets it run, as a dialog the user takes time over.
    dialogs.pickers.start = [&waiting](std::function<void()> body)
        -> std::expected<void, folium_engine::jobs::JobsError> {
      // Reports the work as started although it only waits here; an error would take the path of a
      // job that could not run.
      waiting.push_back(std::move(body));
      return {};
    };
    s.open(search_pdf(false), "w.pdf");
    s.command("redact.search");
    auto* draft = s.draft<folium_ui::redact_ui::SearchDraft>(DialogId{"RedactSearch"});
    ASSERT_NE(draft, nullptr);
    // A known text to compare with: if "kept" is still there, the import changed nothing.
    draft->words = "kept";
    s.click(Role::CheckBox, "Multiple words or phrases");
    ASSERT_EQ(draft->mode, 1) << row.what;
    s.click(Role::Button, "Import list…");
    ASSERT_EQ(waiting.size(), 1u) << row.what;
    // Closes the dialog while the work is still held, so the answer arrives when there is no
    // dialog to take it.
    if (row.close_first) {
      s.click(Role::Button, "Cancel");
      ASSERT_FALSE(s.app->dialog) << row.what;
    }
    // Runs the held work now. Its result then reaches the dialog through the passes on the next
    // line, not from within the work itself.
    for (auto& body : waiting) body();
    for (int i = 0; i < 3; ++i) dialogs.take_file_dialog_results();
    s.settle();
    // The file was asked for in each case, so an unchanged list comes from how the answer was
    // treated and not from a picker that never opened.
    ASSERT_EQ(asked.size(), 1u) << row.what;
    ASSERT_EQ(asked[0].second.filters.size(), 1u) << row.what;
    EXPECT_EQ(asked[0].second.filters[0].second, std::vector<std::string>{"txt"}) << row.what;
    EXPECT_EQ(draft->words, row.words) << row.what;
    EXPECT_EQ(draft->mode, row.mode) << row.what;
    // An empty expected value means no toast: a late answer is dropped silently, while a file that
    // is too large is named.
    EXPECT_EQ(s.app->notice.text, row.toast) << row.what;
    if (!row.close_first) {
      // The shown count follows the list that stands after the import: one for "kept", three for
      // the imported terms.
      EXPECT_TRUE(
          s.shows(row.words == "kept" ? "1 word(s) or phrase(s)" : "3 word(s) or phrase(s)"))
          << row.what;
    }
  }
}

}  // namespace redaction_prefs_tests

// Remove hidden information and Sanitize document: the scan's rows, which of them can be
// switched, when Remove can be pressed, what the toast counts, and undo as one step.
namespace hidden_dialog_tests {

using folium_redact::sanitize::Hidden;
namespace sanitize = folium_redact::sanitize;

// One page with `notes` text notes and, when `outline`, a one-item outline.
std::string hidden_pdf(int notes, bool outline) {
  // The two outline objects are written in either case, so the page is object 5 and the notes
  // start at 6. Without the catalog's reference nothing leads to the outline, and the scan finds
  // no bookmarks.
  std::vector<std::string> objects{
      std::string("<< /Type /Catalog /Pages 2 0 R") + (outline ? " /Outlines 3 0 R" : "") + " >>",
      "<< /Type /Pages /Kids [5 0 R] /Count 1 >>", "<< /First 4 0 R /Last 4 0 R /Count 1 >>",
      "<< /Title (Chapter) /Parent 3 0 R >>"};
  std::string annots;
  for (int i = 0; i < notes; ++i) annots += std::to_string(6 + i) + " 0 R ";
  objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" +
                    (notes > 0 ? " /Annots [" + annots + "]" : std::string()) + " >>");
  for (int i = 0; i < notes; ++i)
    objects.push_back("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (note) >>");
  return folium_testing::write_pdf(objects);
}

using Screen = folium_ui::testing::DialogScreen;

std::string row_label(Hidden kind) { return std::string(sanitize::label(kind)); }

// Clicks just the rows that are ticked, since a click toggles and would switch an unticked one on.
// It walks the live draft while clicking, so a click may change an entry's flag but must not
// rebuild the list.
void untick_all_but(Screen& s, Hidden kept) {
  for (const auto& entry : s.draft<folium_ui::dialogs::HiddenScan>(DialogId{"RemoveHidden"})->entries)
    if (entry.selected && entry.kind != kept) s.click(Role::CheckBox, row_label(entry.kind));
}

TEST(RemoveHiddenDialog, RowsShowTheScanAndOnlyFoundKindsCanBeSwitched) {
  Screen s;
  s.open(hidden_pdf(3, true), "h.pdf");
  s.command("protect.remove_hidden");
  ASSERT_TRUE(s.app->dialog);
  EXPECT_EQ(s.app->dialog->kind, DialogId{"RemoveHidden"});
  EXPECT_TRUE(s.shows("Remove hidden information"));
  EXPECT_TRUE(s.shows("Select the items to remove from this document."));
  EXPECT_TRUE(s.shows("Form fields go with what they show on the pages. Saving rewrites the whole file."));
  // A reference to the live entries, so later checks see what the clicks changed.
  const auto& entries = s.draft<folium_ui::dialogs::HiddenScan>(DialogId{"RemoveHidden"})->entries;
  ASSERT_EQ(entries.size(), 9u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Rows follow the order of kAllHidden, and the enum's own values serve as indices into the
    // same list further down. A new kind has to keep both in step.
    const Hidden kind = sanitize::kAllHidden[i];
    SCOPED_TRACE(row_label(kind));
    EXPECT_EQ(entries[i].kind, kind);
    // The document was built with three notes and one outline item, so these two kinds alone are
    // found, ticked and open to switching.
    const bool found = kind == Hidden::Comments || kind == Hidden::Bookmarks;
    EXPECT_EQ(entries[i].selected, found);
    const auto box = s.node(Role::CheckBox, row_label(kind));
    EXPECT_EQ(box.flags.disabled, !found);
    EXPECT_EQ(box.value, found ? "true" : "false");
  }
  EXPECT_TRUE(s.shows("3"));
  EXPECT_TRUE(s.shows("None found"));
  // A row found empty does not switch on when clicked.
  s.click(Role::CheckBox, row_label(Hidden::Attachments));
  EXPECT_FALSE(entries[static_cast<std::size_t>(Hidden::Attachments)].selected);
  // Unticking every found row disables Remove; one row back enables it.
  EXPECT_FALSE(s.node(Role::Button, "Remove").flags.disabled);
  s.click(Role::CheckBox, row_label(Hidden::Comments));
  s.click(Role::CheckBox, row_label(Hidden::Bookmarks));
  EXPECT_TRUE(s.node(Role::Button, "Remove").flags.disabled);
  s.click(Role::CheckBox, row_label(Hidden::Comments));
  EXPECT_FALSE(s.node(Role::Button, "Remove").flags.disabled);
  s.click(Role::Button, "Cancel");
  EXPECT_FALSE(s.app->dialog);
  // Scans the document again instead of reading the draft, which would not show whether anything
  // had been removed.
  EXPECT_EQ(s.doc().hidden_info()[static_cast<std::size_t>(Hidden::Comments)].count, 3u) << "Cancel removes nothing";
}

TEST(RemoveHiddenDialog, RemoveTellsHowManyAndUndoesAsOneStep) {
  struct Row {
    const char* what;
    int notes;
    Hidden kept;
    std::string toast;
  } rows[] = {
      {"a row of three", 3, Hidden::Comments, "Removed 3 hidden items. Save to remove them from the file."},
      {"a row of one", 0, Hidden::Bookmarks, "Removed 1 hidden item. Save to remove them from the file."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Screen s;
    const auto id = s.open(hidden_pdf(row.notes, true), "h.pdf");
    // Here Screen is the plain dialog screen without the recorder, so Remove really edits the
    // document and the scan before it can be compared with the one after undo.
    const auto before = s.doc().hidden_info();
    s.command("protect.remove_hidden");
    // Leaves one kind ticked, so the toast counts that kind alone: three notes give 3 even though
    // a bookmark was found too.
    untick_all_but(s, row.kept);
    s.click(Role::Button, "Remove");
    EXPECT_FALSE(s.app->dialog);
    EXPECT_EQ(s.app->notice.text, row.toast);
    const auto after = s.doc().hidden_info();
    EXPECT_EQ(after[static_cast<std::size_t>(row.kept)].count, 0u);
    auto undone = s.app->session.undo(id);
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->text(), "Remove hidden information");
    // A single undo has to bring back the whole scan; with one step for each removed item, the
    // three notes would return only in part.
    EXPECT_EQ(s.doc().hidden_info(), before);
  }
}

TEST(RemoveHiddenDialog, NothingHiddenLeavesRemoveDisabledAndNoDocumentOpensNothing) {
  Screen s;
  s.open(hidden_pdf(0, false), "clean.pdf");
  s.command("protect.remove_hidden");
  ASSERT_TRUE(s.app->dialog);
  // With no kind found, each box is disabled and none can be ticked, which is what keeps Remove
  // disabled.
  for (const Hidden kind : sanitize::kAllHidden)
    EXPECT_TRUE(s.node(Role::CheckBox, row_label(kind)).flags.disabled) << row_label(kind);
  EXPECT_TRUE(s.node(Role::Button, "Remove").flags.disabled);

  Screen empty;
  (void)empty.app->execute("protect.remove_hidden");
  // Gives a dialog the chance to appear before the check that none did.
  empty.settle();
  EXPECT_FALSE(empty.app->dialog);
}

// Counts taken when the dialog opened can be stale by the time Remove is pressed: finding
// none of the chosen kinds then is said in the words of hidden information, not redaction's.
TEST(RemoveHiddenDialog, AStaleCountIsRefusedInItsOwnWords) {
  Screen s;
  s.open(hidden_pdf(0, false), "clean.pdf");
  s.command("protect.remove_hidden");
  auto& entries = s.draft<folium_ui::dialogs::HiddenScan>(DialogId{"RemoveHidden"})->entries;
  ASSERT_EQ(entries.size(), 9u);
  // Plays a count gone stale: the draft claims one ticked bookmark while the document has none, so
  // the edit finds nothing to remove.
  entries[static_cast<std::size_t>(Hidden::Bookmarks)] = {Hidden::Bookmarks, 1, true};
  // Draws the dialog again with the changed entry, because Remove was disabled while no row was
  // ticked and could not be clicked.
  s.settle();
  s.click(Role::Button, "Remove");
  EXPECT_FALSE(s.app->dialog);
  // With no notice the text is empty, so the check below fails with a message instead of reading a
  // missing value.
  const std::string told = s.app->notice.text.value_or("");
  EXPECT_NE(told.find("this document has none of the chosen hidden information"), std::string::npos) << told;
  EXPECT_EQ(told.find("redaction marks"), std::string::npos) << told;
}

TEST(SanitizeDialog, ConfirmsWithoutAChoiceAndUndoesAsOneStep) {
  Screen s;
  const auto id = s.open(hidden_pdf(2, true), "s.pdf");
  const auto before = s.doc().hidden_info();
  s.command("redact.sanitize");
  ASSERT_TRUE(s.app->dialog);
  EXPECT_EQ(s.app->dialog->kind, DialogId{"Sanitize"});
  EXPECT_TRUE(s.shows("Sanitize document"));
  EXPECT_TRUE(s.shows("Save the document afterwards; saving rewrites the whole file so nothing removed stays in it."));
  s.click(Role::Button, "Sanitize");
  EXPECT_FALSE(s.app->dialog);
  EXPECT_EQ(s.app->notice.text, "Document sanitized. Save to finish: saving rewrites the whole file.");
  // Sanitizing offers no choice of kinds, so each count must be zero, where Remove clears just the
  // ticked ones.
  for (const auto& found : s.doc().hidden_info()) EXPECT_EQ(found.count, 0u) << row_label(found.kind);
  auto undone = s.app->session.undo(id);
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->text(), "Sanitize document");
  // The counts of the original scan return after one undo, so the different removals form one
  // step.
  EXPECT_EQ(s.doc().hidden_info(), before);

  // Cancel sanitizes nothing.
  Screen cancel;
  cancel.open(hidden_pdf(2, true), "c.pdf");
  cancel.command("redact.sanitize");
  cancel.click(Role::Button, "Cancel");
  EXPECT_FALSE(cancel.app->dialog);
  // The scan comes from the first screen, but both documents are built by the same call with the
  // same arguments, so their counts agree unless Cancel changed something.
  EXPECT_EQ(cancel.doc().hidden_info(), before);
}

}  // namespace hidden_dialog_tests
