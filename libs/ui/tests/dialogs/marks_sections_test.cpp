// The marks dialog's own rows without a window: the page range and the pages it selects,
// the watermark, background and header and footer sections as the registry shows them,
// when OK may apply, the edit it builds, the tokens, and the picture file's answer.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "folium/ui/look/regional.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/content/marks.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "dialogs/dialog_screen.hpp"
#include "screen_names.hpp"

namespace marks_sections_tests {

using namespace screen_test_names;
using folium_engine::PageParity;
namespace mu = folium_ui::marks_ui;

// The app screen for the tests of the dialog's rows. Language and units are fixed before a dialog
// opens, since labels are looked up in English and the margins are read in inches unless a test
// sets another unit. The page count is a parameter because the range row, its limits and the
// "Applies to" line depend on it.
struct Rig : folium_ui::testing::DialogScreen {
  explicit Rig(int pages = 3) {
    app->prefs.language = "en";
    app->prefs.units = folium_ui::units::Unit::Inches;
    open(folium_testing::blank_pdf(pages));
    // The frame logic counts every change of the open dialog.
    each_frame = [this] {
      // A dialog that is closed and opened again compares equal to the earlier one, so equality
      // alone could not tell the two openings apart. Counting each change seen by a frame does:
      // opening, Cancel and opening again raise the generation three times. A picked file's answer
      // relies on this to know which opening asked for it.
      if (app->dialog != seen) {
        seen = app->dialog;
        ++app->dialog_host.generation;
      }
    };
  }
  // The dialog as the last frame saw it; it starts empty, so the first opening counts as a change
  // too.
  std::optional<folium_ui::Dialog> seen;
  // Kinds keep separate drafts, so after another command opens a different kind this returns that
  // kind's draft. Call it again after a switch and don't hold on to the reference.
  mu::MarksDraft& draft() { return *DialogScreen::draft<mu::MarksDraft>(DialogId{"Marks"}); }
  bool ok_enabled() { return !node(Role::Button, "OK").flags.disabled; }
  std::string value(Role role, std::string_view label) { return node(role, label).value; }
  // Sends the whole text as one SetValue action. The field's own limits still apply, so the draft
  // may end with another value than the one given: "30" in a document of 12 pages gives 12.
  void set(std::string_view label, std::string value) {
    act(Role::TextField, label, ActionKind::SetValue, std::move(value));
  }
  // Hands `path` to the next file picker, at once.
  void answer_picker_with(const std::filesystem::path& path) {
    auto& pickers = file_dialogs_of(*app).pickers;
    // The path is captured by value because the picker runs after this function has returned.
    pickers.show = [path](folium_ui::pickers::AskKind, const folium_ui::FileDialogRequest&) {
      return folium_ui::pickers::DialogAnswer{folium_ui::pickers::DialogAnswer::State::Paths,
                                              {path.string()}};
    };
    // The job runs on the spot, so the answer is ready as soon as browse() returns, but it reaches
    // the draft only through take_file_dialog_results(). Tests can put a Cancel or another opening
    // between the two.
    pickers.start = [](std::function<void()> body) -> std::expected<void, folium_engine::jobs::JobsError> {
      body();
      return {};
    };
  }
};

// Makes the braces elements and never a size: list({1}) holds the single index 1.
std::vector<std::size_t> list(std::initializer_list<std::size_t> v) { return v; }

TEST(MarksPageRange, PagesOfEachChoice) {
  // A span this long cannot be walked or reserved for, so the rows using it pass only when the end
  // is cut to the page count first.
  constexpr std::uint64_t kHuge = std::uint64_t{1} << 63;
  // Ranges count pages from 1 and include both ends, while the result holds indexes from 0. For "3
  // to 100 of 5" the end is cut to 5, and pages 3, 4 and 5 become 2, 3 and 4. Parity goes by the
  // page number and not the index, so the even pages of 5 are 2 and 4, given as 1 and 3. A span
  // whose start lies after its end selects nothing.
  const struct {
    const char* what;
    mu::PageRange range;
    std::uint64_t count;
    std::vector<std::size_t> pages;
  } rows[] = {
      {"no pages, all", {true, 1, 1, PageParity::All}, 0, {}},
      {"no pages, a span", {false, 1, 5, PageParity::All}, 0, {}},
      {"no pages, a span to 2^63", {false, 1, kHuge, PageParity::Odd}, 0, {}},
      {"all of 5", {true, 1, 1, PageParity::All}, 5, list({0, 1, 2, 3, 4})},
      {"all of 5, even", {true, 1, 1, PageParity::Even}, 5, list({1, 3})},
      {"all of 5, odd", {true, 1, 1, PageParity::Odd}, 5, list({0, 2, 4})},
      {"all ignores the span", {true, 4, 2, PageParity::All}, 3, list({0, 1, 2})},
      {"3 to 100 of 5", {false, 3, 100, PageParity::All}, 5, list({2, 3, 4})},
      {"4 to 2", {false, 4, 2, PageParity::All}, 5, {}},
      {"from 0 reads as 1", {false, 0, 3, PageParity::All}, 5, list({0, 1, 2})},
      {"2 to 2, odd", {false, 2, 2, PageParity::Odd}, 5, {}},
      {"2 to 2, even", {false, 2, 2, PageParity::Even}, 5, list({1})},
      {"to 2^63 stops at the last page", {false, 4, kHuge, PageParity::All}, 5, list({3, 4})},
      {"from past the end", {false, 9, 12, PageParity::All}, 5, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto pages = row.range.pages(row.count);
    EXPECT_EQ(pages, row.pages);
    // The memory reserved must follow the document and not the span: 3 to 100 of 5 pages may hold
    // room for 5 at most. The floor of 1 leaves a document without pages some slack.
    EXPECT_LE(pages.capacity(), std::max<std::uint64_t>(row.count, 1));
  }
}

// The row's first showing spans the document; picking a span keeps it; 1..1 cannot be held in
// a document of more pages; a document without pages limits both numbers to 1.
TEST(MarksPageRange, TheRowShowsAndEditsTheSpan) {
  // Twelve pages, so that the full span, 1 to 12, differs from every number typed below except the
  // last ones.
  Rig rig(12);
  rig.command("edit.header_footer");
  EXPECT_TRUE(rig.node(Role::CheckBox, "All pages").flags.selected);
  EXPECT_EQ(rig.value(Role::TextField, "Pages from"), "1");
  EXPECT_EQ(rig.value(Role::TextField, "to"), "12");
  EXPECT_TRUE(rig.node(Role::TextField, "to").flags.disabled);
  // The check box and the number field share the label "Pages from"; the role tells them apart.
  rig.click(Role::CheckBox, "Pages from");
  EXPECT_FALSE(rig.draft().range.all_pages);
  EXPECT_EQ(rig.draft().range.from, 1u);
  EXPECT_EQ(rig.draft().range.to, 12u);
  // Choosing the span is what unlocks its number fields.
  EXPECT_FALSE(rig.node(Role::TextField, "to").flags.disabled);
  rig.set("Pages from", "5");
  rig.set("to", "30");  // held to the page count
  EXPECT_EQ(rig.draft().range.from, 5u);
  EXPECT_EQ(rig.draft().range.to, 12u);
  // The subset is a button that opens a menu; its value is then the chosen item's text.
  rig.click(Role::Button, "Subset");
  rig.click(Role::MenuItem, "Odd pages only");
  EXPECT_EQ(rig.draft().range.parity, PageParity::Odd);
  EXPECT_EQ(rig.value(Role::Button, "Subset"), "Odd pages only");
  rig.set("Pages from", "1");
  rig.set("to", "1");
  // With 1 in both fields the end goes back to the last page, in the draft as well as in the
  // field.
  EXPECT_EQ(rig.draft().range.to, 12u);
  EXPECT_EQ(rig.value(Role::TextField, "to"), "12");

  // The document here has one page, so a typed 7 is held to 1. The case without pages is asked of
  // the range itself by passing a count of 0.
  Rig empty(1);
  empty.command("edit.header_footer");
  empty.draft().range = {false, 1, 1, PageParity::All};
  empty.settle();
  empty.set("to", "7");
  EXPECT_EQ(empty.value(Role::TextField, "to"), "1");
  EXPECT_EQ(empty.draft().range.pages(0), std::vector<std::size_t>{});
}

// What a first opening of each kind offers, as the registry lists it.
TEST(MarksSections, EachKindShowsItsRows) {
  // Rows are pairs of role and label, because a label alone is ambiguous: the watermark has both a
  // check box and a text field called "Text".
  const struct {
    const char* command;
    std::vector<std::pair<Role, std::string>> shown;
  } rows[] = {
      {"edit.watermark",
       {{Role::CheckBox, "Text"}, {Role::CheckBox, "File"}, {Role::TextField, "Text"},
        {Role::CheckBox, "Fit to page"}, {Role::TextField, "Size"}, {Role::Button, "-45°"},
        {Role::Button, "None"}, {Role::Button, "45°"}, {Role::TextField, "Rotation"},
        {Role::Slider, "Opacity"}, {Role::CheckBox, "Appear behind page"},
        {Role::CheckBox, "Appear on top of page"}, {Role::TextField, "Horizontal"},
        {Role::TextField, "Vertical"}}},
      {"edit.background",
       {{Role::CheckBox, "From colour"}, {Role::Button, "Background colour"},
        {Role::CheckBox, "File"}, {Role::Slider, "Opacity"}}},
      {"edit.header_footer",
       {{Role::TextField, "Size"}, {Role::CheckBox, "Underline"}, {Role::Button, "Text colour"},
        {Role::TextField, "Top"}, {Role::TextField, "Bottom"}, {Role::TextField, "Left"},
        {Role::TextField, "Right"}, {Role::TextField, "Left Header Text"},
        {Role::TextField, "Center Header Text"}, {Role::TextField, "Right Header Text"},
        {Role::TextField, "Left Footer Text"}, {Role::TextField, "Center Footer Text"},
        {Role::TextField, "Right Footer Text"}, {Role::Button, "Page number format"},
        {Role::Button, "Insert Page Number"}, {Role::Button, "Date format"},
        {Role::Button, "Insert Date"}, {Role::TextField, "Start page number"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    Rig rig;
    rig.command(row.command);
    for (const auto& [role, label] : row.shown) EXPECT_TRUE(rig.has(role, label)) << label;
    EXPECT_TRUE(rig.has(Role::CheckBox, "All pages"));
    EXPECT_TRUE(rig.shows("Preview: page 1 of 3"));
    EXPECT_TRUE(rig.shows("Applies to 3 pages"));
    // The line about replacing belongs to updating; all the commands in this table add.
    EXPECT_FALSE(rig.shows("Replaces the existing one on those pages."));
  }
  Rig rig;
  rig.command("edit.header_footer");
  EXPECT_TRUE(rig.shows("Font: Helvetica"));
  EXPECT_TRUE(rig.shows("Margins (in)"));
  // The margins are kept in points: 36 points are 0.5 inch and 72 are 1 inch.
  EXPECT_EQ(rig.value(Role::TextField, "Top"), "0.5");
  EXPECT_EQ(rig.value(Role::TextField, "Left"), "1");
  EXPECT_EQ(rig.value(Role::Button, "Page number format"), "1");
  EXPECT_EQ(rig.value(Role::Button, "Date format"), "m/d/yyyy");
}

TEST(MarksSections, TheWatermarkAtItsFirstOpening) {
  Rig rig;
  rig.command("edit.watermark");
  EXPECT_TRUE(rig.shows("Add Watermark"));
  EXPECT_TRUE(rig.node(Role::CheckBox, "Text").flags.selected);
  // A check box that is one of several choices reports itself as selected; this one, which stands
  // alone, reports toggled. While it is on, the size field below is disabled.
  EXPECT_TRUE(rig.node(Role::CheckBox, "Fit to page").flags.toggled);
  EXPECT_EQ(rig.value(Role::TextField, "Size"), "72");
  EXPECT_TRUE(rig.node(Role::TextField, "Size").flags.disabled);
  EXPECT_TRUE(rig.node(Role::Button, "45°").flags.selected);
  EXPECT_FALSE(rig.node(Role::Button, "None").flags.selected);
  EXPECT_EQ(rig.value(Role::Slider, "Opacity"), "50%");
  EXPECT_TRUE(rig.node(Role::CheckBox, "Appear on top of page").flags.selected);
  EXPECT_TRUE(rig.node(Role::CheckBox, "All pages").flags.selected);
  EXPECT_FALSE(rig.ok_enabled());
  // The preview falls back to a sample word while there is no text. That word is never the draft's
  // text, so OK stays off although a watermark is shown.
  EXPECT_EQ(mu::shown_watermark(rig.draft()), "CONFIDENTIAL");
  // Only spaces are no text: OK stays off and the preview keeps the hint.
  rig.set("Text", "   ");
  EXPECT_FALSE(rig.ok_enabled());
  EXPECT_EQ(mu::shown_watermark(rig.draft()), "CONFIDENTIAL");
  // The spaces around the text are dropped for the preview.
  rig.set("Text", " DRAFT ");
  EXPECT_TRUE(rig.ok_enabled());
  EXPECT_EQ(mu::shown_watermark(rig.draft()), "DRAFT");
  // A preset and then an angle of its own.
  rig.click(Role::Button, "None");
  EXPECT_EQ(rig.draft().watermark.rotation, 0);
  // An angle past the limit is held to it and not wrapped around: 500 becomes 180, not 140.
  rig.set("Rotation", "500");
  EXPECT_EQ(rig.draft().watermark.rotation, 180);
  // Numbers that read as nothing finite keep the value.
  rig.click(Role::CheckBox, "Fit to page");
  EXPECT_FALSE(rig.node(Role::TextField, "Size").flags.disabled);
  // "1e999" is a well-formed number but too large for a double, so it reads as infinity and is
  // refused like the other two.
  for (const char* typed : {"nan", "1e999", "inf"}) {
    rig.set("Size", typed);
    EXPECT_EQ(rig.draft().watermark.font_size, 72) << typed;
  }
  // A finite number is held to the limit, unlike the ones above, which leave the old value of 72.
  rig.set("Size", "1000");
  EXPECT_EQ(rig.draft().watermark.font_size, 300);
}

// The size the watermark edit carries, the file part and its page.
TEST(MarksSections, TheWatermarkEdit) {
  // The bytes a PDF starts with, so the draft's file is one whose page can be chosen.
  const auto pdf = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>{'%', 'P', 'D', 'F', '-'});
  // A fitted text carries the size 0 whatever the draft's size is, so both 72 and 40 give 0 with
  // fitting on; only with it off does 40 go through. The file's page is counted from 1 in the
  // draft and from 0 in the edit: 3 becomes 2, and 0 is first read as 1 and so also becomes 0.
  const struct {
    const char* what;
    bool fit;
    double size;
    bool from_file;
    std::uint32_t file_page;
    double carried;
    std::optional<std::size_t> picture_page;
  } rows[] = {
      {"fitted", true, 72, false, 1, 0, std::nullopt},
      {"fitted at another size", true, 40, false, 1, 0, std::nullopt},
      {"a chosen size", false, 40, false, 1, 40, std::nullopt},
      {"a PDF's first page", true, 72, true, 1, 0, 0},
      {"a PDF's third page", true, 72, true, 3, 0, 2},
      {"a page of 0 reads as the first", true, 72, true, 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    mu::MarksDraft draft;
    draft.watermark_text = "DRAFT";
    draft.fit = row.fit;
    draft.watermark.font_size = row.size;
    draft.from_file = row.from_file;
    // The file is set in every row, including the text rows, so the picture's absence there comes
    // from the source choice alone.
    draft.file = mu::ChosenFile{"paper.pdf", pdf};
    draft.file_page = row.file_page;
    const auto edit = mu::edit_of(draft, mu::MarksKind::Watermark, 3);
    ASSERT_TRUE(edit);
    const auto* w = edit->get_if<Edit::SetWatermark>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->style.font_size, row.carried);
    EXPECT_EQ(w->style.rotation, 45);
    EXPECT_EQ(w->style.opacity, 0.5);
    EXPECT_EQ(w->style.scale, 0.5);
    EXPECT_EQ(w->style.color, (std::array<double, 3>{0.6, 0.6, 0.6}));
    EXPECT_EQ(w->picture.has_value(), row.picture_page.has_value());
    // EXPECT lets the test go on after a mismatch, so both optionals are checked before they are
    // read.
    if (w->picture && row.picture_page) {
      EXPECT_EQ(w->picture->page, *row.picture_page);
    }
  }
}

// The file source: OK waits for a file; a PDF offers its page, a picture does not; the
// range that selects nothing keeps OK off and says so.
TEST(MarksSections, TheFileSourceAndAnEmptyRange) {
  // Six pages, so that 5 to 3 fails for being reversed and not for lying past the end.
  Rig rig(6);
  rig.command("edit.watermark");
  rig.click(Role::CheckBox, "File");
  EXPECT_TRUE(rig.draft().from_file);
  EXPECT_TRUE(rig.shows("No file chosen"));
  EXPECT_TRUE(rig.has(Role::Button, "Browse…"));
  EXPECT_TRUE(rig.has(Role::Slider, "Scale relative to target page"));
  EXPECT_EQ(rig.value(Role::Slider, "Scale relative to target page"), "50%");
  // The text field is locked while the file is the source, so its text cannot be what enables OK.
  EXPECT_TRUE(rig.node(Role::TextField, "Text").flags.disabled);
  EXPECT_FALSE(rig.ok_enabled());
  rig.draft().file = mu::ChosenFile{"logo.png", folium_cos::bytes::make_buffer(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'})};
  rig.settle();
  EXPECT_TRUE(rig.ok_enabled());
  EXPECT_TRUE(rig.shows("logo.png"));
  EXPECT_FALSE(rig.has(Role::TextField, "Page number"));
  rig.draft().file = mu::ChosenFile{"paper.pdf", folium_cos::bytes::make_buffer(std::vector<std::uint8_t>{'%', 'P', 'D', 'F'})};
  rig.settle();
  EXPECT_EQ(rig.value(Role::TextField, "Page number"), "1");
  // The page number is held to 9999; the file's real page count plays no part in this limit.
  rig.set("Page number", "20000");
  EXPECT_EQ(rig.draft().file_page, 9999u);

  rig.draft().range = {false, 5, 3, PageParity::All};
  rig.settle();
  // The file is still chosen, so it is the empty range alone that turns OK off.
  EXPECT_FALSE(rig.ok_enabled());
  EXPECT_TRUE(rig.shows("Applies to 0 pages"));
  rig.draft().range = {false, 2, 2, PageParity::All};
  rig.settle();
  // One page takes the singular.
  EXPECT_TRUE(rig.shows("Applies to 1 page"));
}

// Each kind keeps its own pages and file: the background's odd pages never reach the header
// dialog, the watermark's file never the background's; a removed header's texts are gone.
TEST(MarksSections, EachKindKeepsItsOwnDraft) {
  Rig rig(4);
  rig.command("edit.background");
  // Written to the draft and then cancelled: Cancel applies nothing but keeps the draft, which is
  // why the odd pages are expected again further down.
  rig.draft().range = {true, 1, 1, PageParity::Odd};
  rig.settle();
  rig.click(Role::Button, "Cancel");
  rig.command("edit.watermark");
  // The watermark starts from its own defaults although the background was edited just before.
  EXPECT_TRUE(rig.draft().range.all_pages);
  EXPECT_EQ(rig.draft().range.parity, PageParity::All);
  rig.click(Role::CheckBox, "File");
  rig.draft().file = mu::ChosenFile{"logo.png", folium_cos::bytes::make_buffer(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'})};
  rig.settle();
  rig.click(Role::Button, "Cancel");
  rig.command("edit.header_footer");
  EXPECT_EQ(rig.draft().range.parity, PageParity::All);
  EXPECT_FALSE(rig.draft().from_file);
  rig.set("Left Header Text", "Minutes");
  // OK adds the header to the document, which gives the remove command below something to remove.
  rig.click(Role::Button, "OK");
  rig.command("edit.background");
  EXPECT_EQ(rig.draft().range.parity, PageParity::Odd);
  EXPECT_FALSE(rig.draft().from_file);
  // Both halves matter: neither the watermark's choice of source nor its file may show up here.
  EXPECT_FALSE(rig.draft().file);
  rig.click(Role::Button, "Cancel");
  rig.command("edit.watermark");
  ASSERT_TRUE(rig.draft().file);
  EXPECT_EQ(rig.draft().file->name, "logo.png");
  rig.click(Role::Button, "Cancel");

  rig.command("edit.header_footer.remove");
  rig.command("edit.header_footer");
  // Removing also clears the header's draft. Otherwise the next opening would offer "Minutes"
  // again, with OK ready to put it back.
  EXPECT_EQ(rig.draft().header_footer.texts[0], "");
  EXPECT_FALSE(rig.ok_enabled());
}

TEST(MarksSections, UpdatingABackground) {
  Rig rig;
  // The mark is written straight into the document, because the update command is offered only
  // when there is one to update.
  rig.app->session.get_mut(rig.app->tabs[0]->view.doc)->marks = {folium_edit::MarkKind::Background};
  rig.command("edit.background.update");
  EXPECT_TRUE(rig.shows("Update Background"));
  EXPECT_TRUE(rig.shows("Replaces the existing one on those pages."));
  // The pale colour it offers first is a background to apply.
  EXPECT_TRUE(rig.ok_enabled());
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.app->dialog);
  const auto& undo = rig.doc().editor->undo;
  // back() on an empty list is undefined, so the test stops here when OK recorded no step.
  ASSERT_FALSE(undo.empty());
  EXPECT_EQ(undo.back().label.text(), "Update background");
}

// Tokens go to the end of the last text worked in (the header centre before any).
TEST(MarksHeaderFooter, TokensGoToTheFocusedText) {
  Rig rig;
  rig.command("edit.header_footer");
  EXPECT_FALSE(rig.ok_enabled());
  // No box has been worked in yet, so the token goes to text 1, the header's centre.
  rig.click(Role::Button, "Insert Page Number");
  EXPECT_EQ(rig.draft().header_footer.texts[1], "<<1>>");
  EXPECT_TRUE(rig.ok_enabled());
  // Focus alone moves the target; nothing has to be typed first.
  rig.act(Role::TextField, "Center Footer Text", ActionKind::Focus);
  rig.click(Role::Button, "Page number format");
  rig.click(Role::MenuItem, "Page 1 of n");
  EXPECT_EQ(rig.value(Role::Button, "Page number format"), "Page 1 of n");
  // Pressed twice to show that a token is added after what is there and replaces nothing. The two
  // menu and button presses in between leave the target at the footer's centre.
  rig.click(Role::Button, "Insert Page Number");
  rig.click(Role::Button, "Insert Page Number");
  EXPECT_EQ(rig.draft().focus, 4u);
  EXPECT_EQ(rig.draft().header_footer.texts[4], "<<Page 1 of n>><<Page 1 of n>>");
  rig.click(Role::Button, "Date format");
  rig.click(Role::MenuItem, "yyyy-mm-dd");
  rig.click(Role::Button, "Insert Date");
  EXPECT_EQ(rig.draft().header_footer.texts[4], "<<Page 1 of n>><<Page 1 of n>><<yyyy-mm-dd>>");
  // Typed tokens stay as typed; the preview shows them without brackets.
  rig.set("Left Header Text", "<<n>>");
  EXPECT_EQ(rig.draft().header_footer.texts[0], "<<n>>");
  EXPECT_EQ(mu::shown_text("<<n>>"), "n");
  // Only the brackets that enclose a token go: "<<1>>" gives 1 and "<<n>>" gives n, while the
  // single ">" at the end stays.
  EXPECT_EQ(mu::shown_text("Page <<1>> of <<n>> >"), "Page 1 of n >");
}

// A Brazilian user's header writes Portuguese words and day-first dates; an English one's
// the English words and month-first dates.
TEST(MarksHeaderFooter, TokensWriteTheInterfaceLanguage) {
  struct Case {
    const char* language;
    std::string expanded;
  };
  const Case cases[] = {
      {"pt-br", "P\u00e1gina 1 de 4 | 1 de 4 | 03/01/2027 | 3 de janeiro de 2027"},
      {"en", "Page 1 of 4 | 1 of 4 | 1/3/2027 | January 3, 2027"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Rig rig(4);
    rig.app->prefs.language = c.language;
    // The preference and the language in force are both set before the dialog opens, because the
    // draft's date format is chosen at the opening.
    folium_ui::i18n::set_current(*folium_ui::i18n::Lang::from_code(c.language));
    rig.command("edit.header_footer");
    rig.settle();
    ASSERT_TRUE(rig.draft().date_format);
    // The entries of kDateTokens already have their brackets, so this one is joined as it is,
    // while the other tokens are written out with theirs.
    rig.draft().header_footer.texts[4] = "<<Page 1 of n>> | <<1 of n>> | " +
                                         std::string(mu::kDateTokens[*rig.draft().date_format]) +
                                         " | <<mmmm d, yyyy>>";
    const auto edit = mu::edit_of(rig.draft(), mu::MarksKind::HeaderFooter, 4);
    ASSERT_TRUE(edit);
    const auto* set = edit->get_if<folium_engine::Edit::SetHeaderFooter>();
    // The settings carry the words of the language, so expanding needs nothing else from the
    // interface. 3 January is a date whose order shows: 03/01 with the day first, 1/3 with the
    // month first.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(folium_edit::expand(set->settings.texts[4], 1, 4, 1, {2027, 1, 3}, set->settings.words),
              c.expanded);
  }
  // The language in force outlives the rig, so it is put back for the tests that run after this
  // one.
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
}

// A click into a box, as a user makes it with the pointer, makes that box the target of the
// tokens, even right after typing into another.
TEST(MarksHeaderFooter, AClickGivesABoxTheTokens) {
  Rig rig;
  rig.command("edit.header_footer");
  // Leaves the footer's centre as the target, which the click below has to take over.
  rig.type_into("Center Footer Text", "Report ");
  EXPECT_EQ(rig.draft().focus, 4u);
  const auto right = rig.node(Role::TextField, "Right Footer Text");
  // A real pointer click at the box's middle, with frames drawn during it, where the other tests
  // send the registry an action. One more frame is drawn before the next position is read.
  folium_ui::testing::click_over_frames(rig.h, folium_ui::testing::centre(right.bounds),
                                        [&] { rig.draw(); });
  rig.draw();
  const auto insert = rig.node(Role::Button, "Insert Page Number");
  // The button is clicked in the same way, so this also shows that pressing it does not take the
  // target away from the box.
  folium_ui::testing::click_over_frames(rig.h, folium_ui::testing::centre(insert.bounds),
                                        [&] { rig.draw(); });
  rig.draw();
  EXPECT_EQ(rig.draft().header_footer.texts[4], "Report ");
  EXPECT_EQ(rig.draft().header_footer.texts[5], "<<1>>");
}

TEST(MarksHeaderFooter, BlankTextsAreNoText) {
  Rig rig;
  rig.command("edit.header_footer");
  // The six boxes are filled with spaces, so no box left empty can be the reason that OK is off.
  for (std::size_t i = 0; i < 6; ++i) rig.draft().header_footer.texts[i] = "   ";
  rig.settle();
  EXPECT_FALSE(rig.ok_enabled());
  // The edit follows the same rule as the button.
  EXPECT_FALSE(mu::edit_of(rig.draft(), mu::MarksKind::HeaderFooter, 3));
  // One box with text is enough, and the spaces around it do no harm.
  rig.draft().header_footer.texts[2] = " x ";
  rig.settle();
  EXPECT_TRUE(rig.ok_enabled());
}

TEST(MarksHeaderFooter, BatesGoesToTheFooterRight) {
  // The Bates token takes the footer's right box even when that holds other text, so "old" is
  // replaced. It is not added when a Bates token stands in another box: then "old" stays and the
  // numbers are not written twice.
  const struct {
    const char* what;
    std::array<std::string, 6> texts;
    std::string footer_right;
  } rows[] = {
      {"empty texts", {}, "<<Bates Number#6#1##>>"},
      {"other text in the footer right", {"", "", "", "", "", "old"}, "<<Bates Number#6#1##>>"},
      {"a Bates token elsewhere", {"<<Bates Number>>", "", "", "", "", "old"}, "old"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig;
    rig.command("edit.header_footer");
    rig.draft().header_footer.texts = row.texts;
    // The draft is prepared in an earlier opening and kept by Cancel. Update is turned on so that
    // the check below proves the Bates command turns it off again.
    rig.draft().update = true;
    rig.click(Role::Button, "Cancel");
    rig.command("edit.bates");
    EXPECT_EQ(rig.draft().header_footer.texts[5], row.footer_right);
    // The focus goes to the footer's right in the third row too, where its text was left alone.
    EXPECT_EQ(rig.draft().focus, 5u);
    EXPECT_FALSE(rig.draft().update);
    EXPECT_TRUE(rig.shows("Add Header and Footer"));
  }
}

// One margin of 36 points is shown in four units: 12.7 mm, 1.27 cm, 0.5 in, 36 pt. The step
// depends on the unit: 0.5 for millimetres and points, 0.01 for centimetres and inches. The limit
// is 720 points in each of them, shown as 254, 25.4, 10 and 720.
TEST(MarksHeaderFooter, MarginsInTheUsersUnit) {
  const struct {
    folium_ui::units::Unit unit;
    const char* heading;
    const char* top;
    const char* after_step;
    const char* limit;
  } rows[] = {
      {folium_ui::units::Unit::Millimetres, "Margins (mm)", "12.7", "13.2", "254"},
      {folium_ui::units::Unit::Centimetres, "Margins (cm)", "1.27", "1.28", "25.4"},
      {folium_ui::units::Unit::Inches, "Margins (in)", "0.5", "0.51", "10"},
      {folium_ui::units::Unit::Points, "Margins (pt)", "36", "36.5", "720"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.heading);
    Rig rig;
    rig.app->prefs.units = row.unit;
    rig.command("edit.header_footer");
    EXPECT_TRUE(rig.shows(row.heading));
    EXPECT_EQ(rig.value(Role::TextField, "Top"), row.top);
    rig.act(Role::TextField, "Top", ActionKind::Increment);
    EXPECT_EQ(rig.value(Role::TextField, "Top"), row.after_step);
    rig.set("Top", "99999");
    EXPECT_EQ(rig.value(Role::TextField, "Top"), row.limit);
    // The draft stays in points whatever the unit shown; the tolerance covers the rounding of the
    // conversion.
    EXPECT_NEAR(rig.draft().header_footer.margin_top, 720, 1e-6);
  }
}

// A margin is shown and typed with the decimal separator in force: with the comma "1,27" and
// a typed "2,5" is two and a half centimetres; with the point the comma is not taken.
TEST(MarksHeaderFooter, MarginsAreShownAndTypedWithTheSeparatorInForce) {
  // A centimetre is 72 / 2.54 points, so 2.5 is about 70.87. In the last row the comma is dropped
  // and the digits are joined: "2,5" becomes 25, about 708.66 points, which is still under the
  // limit of 720 and so is not cut.
  const struct {
    bool comma;
    const char* shown;
    const char* typed;
    const char* after;
    double points;
  } rows[] = {
      {true, "1,27", "2,5", "2,5", 2.5 * 72 / 2.54},
      {true, "1,27", "2.5", "2,5", 2.5 * 72 / 2.54},  // a keypad's point, shown as the comma
      {false, "1.27", "2.5", "2.5", 2.5 * 72 / 2.54},
      {false, "1.27", "2,5", "25", 25 * 72 / 2.54},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.typed) + (row.comma ? " with the comma" : " with the point"));
    Rig rig;
    rig.app->prefs.units = folium_ui::units::Unit::Centimetres;
    // Set before the dialog opens, so that the first showing of the margin already uses it.
    folium_ui::decimals::set_comma(row.comma);
    rig.command("edit.header_footer");
    EXPECT_EQ(rig.value(Role::TextField, "Top"), row.shown);
    rig.type_into("Top", row.typed);
    EXPECT_EQ(rig.value(Role::TextField, "Top"), row.after);
    EXPECT_NEAR(rig.draft().header_footer.margin_top, row.points, 1e-6);
  }
  // The separator is shared by the whole process and is put back to the point for later tests.
  folium_ui::decimals::set_comma(false);
}

// The picked file lands only in the opening that asked for it; a file past the bound says
// so and keeps the file chosen before.
TEST(MarksSections, ThePickedFilesAnswer) {
  const folium_testing::TempDir dir;
  folium_testing::write_file(dir / "logo.png", "picture bytes");
  {
    Rig rig;
    rig.answer_picker_with(dir / "logo.png");
    rig.command("edit.background");
    // The answer is ready here but not yet taken. Cancel and a second opening come first, so it
    // belongs to an opening that is gone, although the same kind of dialog is open again.
    mu::browse(*rig.app, mu::MarksKind::Background);
    rig.click(Role::Button, "Cancel");
    rig.command("edit.background");
    file_dialogs_of(*rig.app).take_file_dialog_results();
    EXPECT_FALSE(rig.draft().file);
  }
  {
    const auto big = dir / "big.png";
    // resize_file needs a file that exists, so an empty one is written first.
    folium_testing::write_file(big, "");
    // One byte past the bound, the smallest size that must be refused.
    std::filesystem::resize_file(big, mu::kMaxFileBytes + 1);  // sparse: no disk is used
    Rig rig;
    rig.answer_picker_with(big);
    rig.command("edit.watermark");
    const mu::ChosenFile before{"old.png", folium_cos::bytes::make_buffer(std::vector<std::uint8_t>{1})};
    rig.draft().file = before;
    mu::browse(*rig.app, mu::MarksKind::Watermark);
    file_dialogs_of(*rig.app).take_file_dialog_results();
    // The refused file must leave the old choice whole, name and bytes.
    EXPECT_EQ(rig.draft().file, before);
    EXPECT_EQ(rig.app->notice.text.value_or(""),
              "big.png is too large to use as a mark (at most 256 MB).");
  }
}

// Headers, watermarks and backgrounds land on the chosen pages of the document.
TEST(MarksSections, OkMarksTheChosenPages) {
  Rig rig;
  rig.command("edit.watermark");
  rig.set("Text", "DRAFT");
  // Choosing the span keeps its end at the last page, so after the start is set to 2 the range is
  // 2 to 3.
  rig.click(Role::CheckBox, "Pages from");
  rig.set("Pages from", "2");
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_TRUE(rig.doc().modified);
  // The label names the kind and says "Add"; the update test above expects "Update" in the same
  // place.
  EXPECT_EQ(rig.doc().editor->undo.back().label.text(), "Add watermark");
  EXPECT_EQ(rig.doc().marks, std::vector<folium_edit::MarkKind>{folium_edit::MarkKind::Watermark});
}

}  // namespace marks_sections_tests
