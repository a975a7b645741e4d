// The comment properties dialog without a window: the edits OK makes of a draft, the line
// endings' labels, the review history, the dialog's rows over real comments, OK as one
// undo step that one undo takes back, a comment gone before OK, and the copy of a
// comment's look as its tool's default.

#include <gtest/gtest.h>

#include "../i18n_test_support.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/annot/annot.hpp"
#include "folium/ui/comments/comment_props.hpp"
#include "folium/ui/comments/props.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/look/icons.hpp"
#include "dialogs/dialog_screen.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "screen_names.hpp"

namespace comment_props_tests {

using namespace folium_annot;
using namespace screen_test_names;
namespace cp = folium_ui::comment_props;

// ---- The edits of a draft ----

Props square_props() {
  // The base that most cases below start from: a red outline 1 wide, no fill, unlocked, and open
  // to restyling. A case sets only the fields it is about, so any edit it expects comes from its
  // own change and not from this setup.
  Props p;
  p.subtype = "Square";
  p.color = folium_annot::Color{1, 0, 0};
  p.border_width = 1;
  p.fillable = true;
  p.author = "Ana";
  p.can_restyle = true;
  return p;
}

// Each case builds a draft from `initial`, applies `change` to the edited half alone and compares
// the whole list of edits, so a surplus edit or a wrong order fails as well as a missing one. The
// 2 and 3 given to `draft_of` must come back as the first two values of every edit.
TEST(CommentPropsChanges, TheEditsComeInTheirOrderAndOnlyForWhatChanged) {
  struct Case {
    const char* name;
    Props initial;
    std::function<void(Props&)> change;
    std::vector<Edit> want;
  };
  Props locked = square_props();
  locked.locked = true;
  // Its stored width of 20 is above the slider's top of 12, so the draft's edited width differs
  // from the stored one before anything is touched. The cases that start from it check that this
  // difference alone makes no edit, yet 12 goes in as soon as another style field changes.
  Props wide_line;
  wide_line.subtype = "Line";
  wide_line.color = folium_annot::Color{0, 0, 0};
  wide_line.border_width = 20;
  wide_line.line_endings = {LineEnding::None, LineEnding::OpenArrow};
  wide_line.can_restyle = true;
  Props note;
  note.subtype = "Text";
  note.icon = NoteIcon::Note;
  note.can_restyle = true;
  // With `can_restyle` off, colour, opacity and fill must be dropped from the edits, while the
  // author is still written.
  Props fixed = square_props();
  fixed.can_restyle = false;
  Props filled = square_props();
  filled.fill = folium_annot::Color{0, 1, 0};
  const folium_annot::Color blue{0, 0.47, 0.84};
  // Optionals left empty in an expected edit mean that field is not written: a colour change on
  // the square carries no width, because its width of 1 lies within the slider's range. The
  // opacity case differs from its start by 5e-7, below the millionth that counts as a change, so
  // it gives no edit; 0.5 does.
  const std::vector<Case> cases = {
      {"untouched", square_props(), [](Props&) {}, {}},
      {"only locked", square_props(), [](Props& p) { p.locked = true; }, {Edit::SetLocked{2, 3, true}}},
      {"only unlocked", locked, [](Props& p) { p.locked = false; }, {Edit::SetLocked{2, 3, false}}},
      {"unlock and colour: the unlock first",
       locked,
       [&](Props& p) {
         // The unlock has to stand before the style edit, so that the comment is already unlocked
         // when the colour is applied.
         p.locked = false;
         p.color = blue;
       },
       {Edit::SetLocked{2, 3, false},
        Edit::SetAnnotationStyle{2, 3, blue, std::nullopt, std::nullopt, std::nullopt}}},
      {"lock and subject: the lock last",
       square_props(),
       [](Props& p) {
         // The lock is assigned first here but expected last, which shows that the order of the
         // list comes from `changes` and not from the order in which the fields were edited.
         p.locked = true;
         p.subject = "Box";
       },
       {Edit::SetAnnotationInfo{2, 3, std::nullopt, std::string("Box"), std::nullopt},
        Edit::SetLocked{2, 3, true}}},
      {"opacity moved back within a millionth", square_props(),
       [](Props& p) { p.opacity = 1 - 5e-7; }, {}},
      {"opacity moved", square_props(), [](Props& p) { p.opacity = 0.5; },
       {Edit::SetAnnotationStyle{2, 3, std::nullopt, std::nullopt, 0.5, std::nullopt}}},
      {"a width of 20 untouched writes nothing", wide_line, [](Props&) {}, {}},
      {"a width of 20 is stored as 12 beside a change",
       wide_line,
       [&](Props& p) { p.color = blue; },
       {Edit::SetAnnotationStyle{2, 3, blue, 12.0, std::nullopt, std::nullopt}}},
      {"line endings",
       wide_line,
       [](Props& p) { p.line_endings[0] = LineEnding::Circle; },
       {Edit::SetAnnotationStyle{2, 3, std::nullopt, 12.0, std::nullopt,
                                 std::vector<LineEnding>{LineEnding::Circle, LineEnding::OpenArrow}}}},
      {"the note's icon chosen again changes nothing", note, [](Props& p) { p.icon = NoteIcon::Note; },
       {}},
      {"another icon", note, [](Props& p) { p.icon = NoteIcon::Key; },
       {Edit::SetAnnotationInfo{2, 3, std::nullopt, std::nullopt, NoteIcon(NoteIcon::Key)}}},
      {"a fill cleared", filled, [](Props& p) { p.fill.reset(); },
       {Edit::SetAnnotationFill{2, 3, std::nullopt}}},
      {"a fill set", square_props(), [](Props& p) { p.fill = folium_annot::Color{0, 0, 1}; },
       {Edit::SetAnnotationFill{2, 3, folium_annot::Color{0, 0, 1}}}},
      {"a look that can't be rebuilt keeps only the author",
       fixed,
       [&](Props& p) {
         // Three of these four changes concern the look and must vanish without a trace; only the
         // author is left, so the result is a single edit and not a batch.
         p.color = blue;
         p.opacity = 0.3;
         p.fill = blue;
         p.author = "Bo";
       },
       {Edit::SetAnnotationInfo{2, 3, std::string("Bo"), std::nullopt, std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cp::PropsDraft d = cp::draft_of(c.initial, 2, 3, std::nullopt);
    c.change(d.edited);
    EXPECT_EQ(cp::changes(d), c.want);
    // The confirmation has three shapes: nothing when no edit is left, the bare edit when there is
    // one, and a batch with its own label for two or more. A lone edit must not be wrapped, since
    // it would then lose its more exact label in the undo list.
    const auto step = cp::confirmation(d);
    if (c.want.empty()) {
      EXPECT_FALSE(step);
    } else if (c.want.size() == 1) {
      EXPECT_EQ(step, c.want.front());
    } else {
      EXPECT_EQ(step, (Edit{Edit::Batch{"Change comment properties", c.want}}));
      EXPECT_EQ(step->label().text(), "Change comment properties");
    }
  }
  // The label of a lone lock edit follows its flag, so locking and unlocking read differently in
  // the undo list.
  cp::PropsDraft lock = cp::draft_of(square_props(), 0, 0, std::nullopt);
  lock.edited.locked = true;
  EXPECT_EQ(cp::confirmation(lock)->label().text(), "Lock comment");
  cp::PropsDraft unlock = cp::draft_of(locked, 0, 0, std::nullopt);
  unlock.edited.locked = false;
  EXPECT_EQ(cp::confirmation(unlock)->label().text(), "Unlock comment");
}

// The slider runs from 0.5 to 12. A stored 20 is shown as 12, and 0.1 and 0 are both shown as 0.5,
// while 3 passes through unchanged.
TEST(CommentPropsChanges, TheDraftShowsAWidthOutsideTheSliderClamped) {
  for (const auto& [stored, shown] : std::vector<std::pair<double, double>>{
           {20, 12}, {0.1, 0.5}, {3, 3}, {0, 0.5}}) {
    Props p = square_props();
    p.border_width = stored;
    const auto d = cp::draft_of(p, 0, 0, std::nullopt);
    EXPECT_EQ(d.initial.border_width, stored);
    EXPECT_EQ(d.edited.border_width, shown);
    EXPECT_EQ(d.tab, 0);
  }
}

// The values are cast from plain integers so that 10 and 255, which stand for no known ending, can
// be tried as well. They fall back to "None", the same label as value 0.
TEST(CommentPropsLabels, EachLineEndingHasItsLabelAndOthersReadNone) {
  const std::vector<std::pair<int, std::string>> rows = {
      {0, "None"},         {1, "Square"},        {2, "Circle"},
      {3, "Diamond"},      {4, "Open arrow"},    {5, "Closed arrow"},
      {6, "Butt"},         {7, "Reverse open arrow"}, {8, "Reverse closed arrow"},
      {9, "Slash"},        {10, "None"},         {255, "None"}};
  for (const auto& [value, label] : rows)
    EXPECT_EQ(cp::ending_label(static_cast<LineEnding::Value>(value)), label) << value;
}

// ---- The review history ----

TEST(CommentPropsHistory, StatesAndCheckmarksAnsweringTheCommentInListOrder) {
  using folium_render::inspect::Annotation;
  // Builds one annotation on page 0. The optionals come in the order name, name of the comment
  // answered, state, author, modification date, so a `nullopt` in the wrong place quietly makes a
  // different kind of entry.
  const auto a = [](std::size_t index, std::optional<std::string> name,
                    std::optional<std::string> irt, std::optional<std::string> state,
                    std::optional<std::string> author, std::optional<std::string> modified) {
    Annotation x;
    x.subtype = "Text";
    x.page = 0;
    x.index = index;
    x.name = std::move(name);
    x.in_reply_to = std::move(irt);
    x.state = std::move(state);
    x.author = std::move(author);
    x.modified = std::move(modified);
    return x;
  };
  // Only r1 and r3 count for the comment at index 0: both answer "n1" and carry a state. r2
  // answers it without a state, and r4 has a state but answers another name.
  const std::vector<Annotation> list = {
      a(0, "n1", std::nullopt, std::nullopt, "Ana", std::nullopt),
      a(1, "r1", "n1", "Accepted", "Bo", "D:20240201093000"),
      a(2, "r2", "n1", std::nullopt, "Cy", std::nullopt),  // a plain reply
      a(3, "r3", "n1", "Marked", std::nullopt, std::nullopt),
      a(4, std::nullopt, std::nullopt, std::nullopt, "Di", std::nullopt),
      a(5, "r4", "other", "Rejected", "Ed", std::nullopt),
  };
  const auto history = cp::review_history(list, 0, 0);
  ASSERT_EQ(history.size(), 2u);
  // The PDF date D:20240201093000 is shown as 2024-02-01 09:30, with the seconds dropped. In the
  // next entry the missing author and date become empty strings.
  EXPECT_EQ(history[0], (cp::HistoryEntry{"Accepted", "Bo", "2024-02-01 09:30"}));
  EXPECT_EQ(history[1], (cp::HistoryEntry{"Marked", "", ""}));
  // The line is the state, a dash between spaces, the author, two spaces and the date. With author
  // and date empty, the space after the dash and the two separators remain, which gives the three
  // trailing spaces expected below.
  EXPECT_EQ(cp::history_line(history[0]), "Accepted \u2014 Bo  2024-02-01 09:30");
  // An entry without author and date keeps its separators.
  EXPECT_EQ(cp::history_line(history[1]), "Marked \u2014   ");
  // A comment without a unique name, a reply, and a place with no comment have none.
  EXPECT_TRUE(cp::review_history(list, 0, 4).empty());
  // Index 1 is r1, which has a name, but no entry in the list answers it. The next check asks for
  // page 1, while every entry is on page 0.
  EXPECT_TRUE(cp::review_history(list, 0, 1).empty());
  EXPECT_TRUE(cp::review_history(list, 1, 0).empty());
}

// ---- The dialog over real comments ----

// One page: 4 a line 20 points wide with two endings, 5 a note without an icon name
// answered by 6 (Accepted) and 7 (a checkmark), 8 a text box with a callout (whose look
// can't be rebuilt yet), 9 a rectangle with a fill, 10 an oval, 11 a stamp.
std::string comments_pdf() {
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R "
       "8 0 R 9 0 R 10 0 R 11 0 R] >>",
       "<< /Type /Annot /Subtype /Line /Rect [90 90 310 210] /L [100 100 300 200] /BS << /W 20 >> "
       "/LE [/None /OpenArrow] /C [1 0 0] /T (Ana) /NM (line-1) /M (D:20240131120000) >>",
       "<< /Type /Annot /Subtype /Text /Rect [50 700 70 720] /C [1 1 0] /T (Bo) /NM (note-1) >>",
       "<< /Type /Annot /Subtype /Text /Rect [50 700 70 720] /IRT 5 0 R /State (Accepted) "
       "/StateModel (Review) /T (Cy) /M (D:20240201093000) /NM (r-1) /F 32 >>",
       "<< /Type /Annot /Subtype /Text /Rect [50 700 70 720] /IRT 5 0 R /State (Marked) "
       "/StateModel (Marked) /NM (r-2) /F 32 >>",
       "<< /Type /Annot /Subtype /FreeText /Rect [300 500 500 560] /DA (0 0 0 rg /Helv 12 Tf) "
       "/CL [250 450 300 500 320 520] /LE /OpenArrow /C [0 0 0] /Contents (hi) >>",
       "<< /Type /Annot /Subtype /Square /Rect [100 400 200 480] /C [0 0 1] /IC [1 0 0] /T (Ana) >>",
       "<< /Type /Annot /Subtype /Circle /Rect [300 300 400 380] >>",
       "<< /Type /Annot /Subtype /Stamp /Rect [400 600 500 650] /Name /Approved /C [1 0 0] >>"});
}

// Opens the sample PDF in a headless app and reads the dialog back from the widgets recorded for
// the last frame. The lookups therefore see what was drawn then, and a change made directly on the
// app needs `settle` before it can be found.
struct Rig : folium_ui::testing::DialogScreen {
  i18n_test::EnglishAfter english;

  Rig() {
    // The tests find widgets by their English labels, so the language is set before the document
    // is opened.
    app->prefs.language = "en";
    // The qualified name is needed: `open(std::size_t)` below hides the base class's `open`.
    DialogScreen::open(comments_pdf(), "c.pdf");
  }
  // Returns every match in frame order, for labels that occur more than once, such as the two
  // "Line ending" buttons of a line.
  std::vector<WidgetNode> all(Role role, std::string_view label) const {
    std::vector<WidgetNode> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == role && n.label == label) out.push_back(n);
    return out;
  }
  // Compares the whole label, whatever the widget's role. A lone dash is therefore not found
  // inside a longer history line.
  bool has_text(std::string_view text) const {
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.label == text) return true;
    return false;
  }
  // Opens the dialog for a comment on page 0, then settles so that its widgets are in the last
  // frame.
  void open(std::size_t index) {
    comment_props_of(*app).open(0, index);
    settle();
  }
  std::size_t undo_steps() const { return doc().editor->undo.size(); }
  // Copies the document's bytes, so a text taken earlier stays as it was when the document changes
  // and can be compared with a later one.
  std::string text() const {
    const auto& b = doc().bytes;
    return std::string(reinterpret_cast<const char*>(b->data()), b->size());
  }
};

TEST(CommentPropsDialog, TheRowsFollowTheKindOfComment) {
  struct Case {
    std::size_t index;
    const char* title;
    bool thickness;
    std::size_t endings;
    bool icon;
    bool fill;
  };
  for (const Case& c : std::vector<Case>{{0, "Line Properties", true, 2, false, false},
                                         {1, "Note Properties", false, 0, true, false},
                                         {4, "Text box Properties", false, 1, false, false},
                                         {5, "Rectangle Properties", true, 0, false, true}}) {
    SCOPED_TRACE(c.title);
    // A new app for each kind of comment, so that no row or draft is carried over from the case
    // before.
    Rig rig;
    rig.open(c.index);
    // Stops here if the dialog did not open, because the checks below dereference what `find`
    // returns.
    ASSERT_EQ(rig.app->dialog, (Dialog{"CommentProps"}));
    EXPECT_TRUE(rig.has_text(c.title));
    for (const char* tab : {"Appearance", "General", "Review History"})
      EXPECT_TRUE(rig.find(Role::Tab, tab)) << tab;
    EXPECT_TRUE(rig.find(Role::Tab, "Appearance")->flags.selected);
    EXPECT_TRUE(rig.find(Role::Slider, "Opacity"));
    EXPECT_EQ(rig.find(Role::Slider, "Thickness").has_value(), c.thickness);
    EXPECT_EQ(rig.all(Role::Button, "Line ending").size(), c.endings);
    EXPECT_EQ(rig.find(Role::Button, "Icon").has_value(), c.icon);
    EXPECT_EQ(rig.find(Role::Button, "No fill").has_value(), c.fill);
    EXPECT_TRUE(rig.find(Role::Button, "Blue"));
    EXPECT_TRUE(rig.find(Role::CheckBox, "Locked"));
    EXPECT_TRUE(rig.find(Role::Button, "OK"));
    EXPECT_TRUE(rig.find(Role::Button, "Cancel"));
    // The notice must be there for the text box (index 4) and absent for the other kinds.
    EXPECT_EQ(rig.has_text("This comment's appearance can't be changed yet."), c.index == 4);
  }
  Rig rig;
  rig.open(0);
  // The line is stored with a width of 20; the slider shows the clamped 12.
  EXPECT_EQ(rig.find(Role::Slider, "Thickness")->value, "12.0 pt");
  const auto endings = rig.all(Role::Button, "Line ending");
  ASSERT_EQ(endings.size(), 2u);
  EXPECT_EQ(endings[0].value, "None");
  EXPECT_EQ(endings[1].value, "Open arrow");
  // Opened while the line's dialog is still up, so the second call must replace the first draft.
  // The note has no icon name in the PDF and is shown with "Note".
  rig.open(1);
  EXPECT_EQ(rig.find(Role::Button, "Icon")->value, "Note");
}

TEST(CommentPropsDialog, GeneralAndReviewHistoryTabs) {
  Rig rig;
  rig.open(0);
  rig.click(Role::Tab, "General");
  EXPECT_EQ(rig.find(Role::TextField, "Author")->value, "Ana");
  EXPECT_EQ(rig.find(Role::TextField, "Subject")->value, "");
  EXPECT_TRUE(rig.has_text("2024-01-31 12:00"));
  rig.click(Role::Tab, "Review History");
  EXPECT_TRUE(rig.has_text("No status has been set."));
  // The previous dialog was left on Review History; opening another comment must start on
  // Appearance again.
  rig.open(1);
  EXPECT_TRUE(rig.find(Role::Tab, "Appearance")->flags.selected);
  rig.click(Role::Tab, "General");
  EXPECT_TRUE(rig.has_text("\u2014"));  // no /M
  rig.click(Role::Tab, "Review History");
  EXPECT_TRUE(rig.has_text("Accepted \u2014 Cy  2024-02-01 09:30"));
  EXPECT_TRUE(rig.has_text("Marked \u2014   "));
  EXPECT_FALSE(rig.has_text("No status has been set."));
}

TEST(CommentPropsDialog, AnUndrawableCommentShowsTheNoteAndStillLocks) {
  Rig rig;
  rig.open(4);
  EXPECT_TRUE(rig.has_text("Text box Properties"));
  EXPECT_TRUE(rig.has_text("This comment's appearance can't be changed yet."));
  EXPECT_TRUE(rig.find(Role::Slider, "Opacity")->flags.disabled);
  EXPECT_TRUE(rig.find(Role::Button, "Blue")->flags.disabled);
  EXPECT_FALSE(rig.find(Role::CheckBox, "Locked")->flags.disabled);
  // The button is disabled, so this click must leave the draft's colour alone. The black colour
  // and the "Lock comment" label checked at the end show that only the lock was written.
  rig.click(Role::Button, "Blue");
  rig.click(Role::CheckBox, "Locked");
  const std::size_t before = rig.undo_steps();
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_EQ(rig.undo_steps(), before + 1);
  const auto props = rig.doc().comment_props(0, 4);
  ASSERT_TRUE(props);
  EXPECT_TRUE(props->locked);
  EXPECT_EQ(props->color, (folium_annot::Color{0, 0, 0}));
  EXPECT_EQ(rig.doc().editor->undo.back().label.text(), "Lock comment");
}

TEST(CommentPropsDialog, OkIsOneUndoStepThatOneUndoTakesBack) {
  Rig rig;
  const auto bytes = [&] { return rig.text(); };
  const std::string before = bytes();
  const std::size_t steps = rig.undo_steps();
  // Untouched OK: no step.
  rig.open(5);
  // OK on an untouched draft still closes the dialog, but must not add an empty step to the undo
  // list.
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_EQ(rig.undo_steps(), steps);
  // Blue, half opacity, another author and subject, locked.
  rig.open(5);
  rig.click(Role::Button, "Blue");
  // The slider takes per cent: 50 is stored as an opacity of 0.5.
  rig.act(Role::Slider, "Opacity", ActionKind::SetValue, "50");
  rig.click(Role::Tab, "General");
  rig.act(Role::TextField, "Author", ActionKind::SetValue, "Bo");
  rig.act(Role::TextField, "Subject", ActionKind::SetValue, "Box");
  // Clicked while General is showing; the test of the rows finds the same box on Appearance, so it
  // does not depend on the tab.
  rig.click(Role::CheckBox, "Locked");
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.app->dialog);
  // OK drops the draft, whereas Cancel keeps it, as a later test checks.
  EXPECT_FALSE(comment_props_of(*rig.app).draft());
  ASSERT_EQ(rig.undo_steps(), steps + 1);
  EXPECT_EQ(rig.doc().editor->undo.back().label.text(), "Change comment properties");
  const auto props = rig.doc().comment_props(0, 5);
  ASSERT_TRUE(props);
  EXPECT_EQ(props->color, (folium_annot::Color{0, 0.47, 0.84}));
  EXPECT_DOUBLE_EQ(props->opacity, 0.5);
  EXPECT_EQ(props->author, "Bo");
  EXPECT_EQ(props->subject, "Box");
  EXPECT_TRUE(props->locked);
  // The fill was not edited and must survive the recolouring: it is still the red from the PDF.
  EXPECT_EQ(props->fill, (folium_annot::Color{1, 0, 0}));
  ASSERT_TRUE(rig.app->session.undo(rig.doc().id));
  // Compares the full bytes, so the single undo has to take back colour, opacity, author, subject
  // and lock together, with no trace left in the file.
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(rig.undo_steps(), steps);
}

TEST(CommentPropsDialog, TheDropDownsChooseTheIconAndTheEndings) {
  Rig rig;
  rig.open(1);
  rig.click(Role::Button, "Icon");
  rig.click(Role::MenuItem, "Key");
  // The button shows the choice from the draft at once; the document is checked only after OK.
  EXPECT_EQ(rig.find(Role::Button, "Icon")->value, "Key");
  rig.click(Role::Button, "OK");
  EXPECT_EQ(rig.doc().comment_props(0, 1)->icon, NoteIcon(NoteIcon::Key));
  // The line: the first ending becomes a circle; the width of 20 goes in as 12 beside it.
  rig.open(0);
  // Both buttons have the same label and the click lands on the first, the line's start. The
  // second ending must keep its open arrow.
  rig.click(Role::Button, "Line ending");
  rig.click(Role::MenuItem, "Circle");
  EXPECT_EQ(rig.all(Role::Button, "Line ending").at(0).value, "Circle");
  rig.click(Role::Button, "OK");
  const auto line = rig.doc().comment_props(0, 0);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->line_endings, (std::vector<LineEnding>{LineEnding::Circle, LineEnding::OpenArrow}));
  EXPECT_EQ(line->border_width, 12.0);
}

TEST(CommentPropsDialog, CancelChangesNothingAndKeepsTheDraft) {
  Rig rig;
  rig.open(5);
  rig.click(Role::Button, "Blue");
  rig.click(Role::Button, "Cancel");
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_TRUE(comment_props_of(*rig.app).draft());
  // The colour is read from the document, not from the draft that is still held, and is the
  // rectangle's original blue rather than the palette's.
  EXPECT_EQ(rig.doc().comment_props(0, 5)->color, (folium_annot::Color{0, 0, 1}));
  // Opened again, the draft starts over from the comment.
  rig.open(5);
  EXPECT_EQ(comment_props_of(*rig.app).draft()->edited.color, (folium_annot::Color{0, 0, 1}));
}

TEST(CommentPropsDialog, ACommentGoneBeforeOkLeavesTheOneNowInItsPlace) {
  Rig rig;
  // The note (1) will go; its answers go with it and the text box moves up to index 1.
  rig.open(1);
  rig.click(Role::Tab, "General");
  rig.act(Role::TextField, "Author", ActionKind::SetValue, "Zed");
  // Deletes the note directly through the session while the dialog is open. The draft still points
  // to page 0, index 1, where the text box now stands, so an OK that went by position alone would
  // write "Zed" into the wrong comment.
  ASSERT_TRUE(rig.app->session.apply(rig.doc().id, Edit::DeleteAnnotation{0, 1}));
  // Counted after the deletion, which is an undo step itself; only a step added by OK would make a
  // difference.
  const std::size_t steps = rig.undo_steps();
  const std::string before = rig.text();
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_EQ(rig.undo_steps(), steps);
  EXPECT_EQ(rig.text(), before);
  EXPECT_FALSE(rig.app->notice.text);
}

TEST(CommentPropsDialog, OkInAnotherDocumentsTabChangesNeither) {
  Rig rig;
  rig.open(5);
  rig.click(Role::Button, "Blue");
  const std::string pdf = comments_pdf();
  // The second document has the same contents, so a rectangle also stands at page 0, index 5
  // there. Place and look cannot tell the two apart; the draft has to be tied to its document.
  ASSERT_TRUE(opener_of(*rig.app).open_bytes_with_focus("d.pdf", std::nullopt,
                                                     {pdf.begin(), pdf.end()}, true));
  ASSERT_EQ(rig.app->active_document(), std::optional<std::size_t>(1));
  // Puts the dialog up over the second document while the draft still belongs to the first.
  rig.app->dialog = Dialog{"CommentProps"};
  rig.settle();
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.app->dialog);
  // Checks both documents, since the blue must reach neither the one the draft came from nor the
  // active one.
  for (const auto& view : views_of(rig.app->tabs)) {
    const auto* doc = rig.app->session.get(view.doc);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->editor->undo.empty());
    EXPECT_EQ(doc->comment_props(0, 5)->color, (folium_annot::Color{0, 0, 1}));
  }
}

TEST(CommentPropsDialog, TheDialogClosesWithoutADraft) {
  Rig rig;
  rig.app->dialog = Dialog{"CommentProps"};
  // The dialog was set without a draft behind it; drawing it must close it.
  rig.settle();
  EXPECT_FALSE(rig.app->dialog);
  // A place without a comment opens nothing.
  comment_props_of(*rig.app).open(0, 40);
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_FALSE(comment_props_of(*rig.app).draft());
}

// ---- Make Current Properties Default ----

TEST(CommentPropsDefault, TheLookBecomesTheToolsStyleWithItsMessage) {
  using folium_ui::canvas::CommentTool;
  Rig rig;
  auto& prefs = comment_prefs_of(*rig.app);
  // Looks the style up anew at each call, through a reference to the live preferences, so it
  // reflects the latest `make_default`.
  const auto style = [&](CommentTool tool) { return folium_ui::comments::style_for(prefs, tool); };
  // A stamp maps to no tool: nothing, not even a message.
  const auto prefs_before = prefs;
  comment_props_of(*rig.app).make_default(0, 7);
  EXPECT_EQ(prefs, prefs_before);
  EXPECT_FALSE(rig.app->notice.text);
  // A reply is not a comment of its own.
  comment_props_of(*rig.app).make_default(0, 2);
  EXPECT_FALSE(rig.app->notice.text);
  // The rectangle: its colour, opacity, width and fill.
  folium_ui::comments::ToolStyle* square = prefs.style("comment.square");
  ASSERT_NE(square, nullptr);
  // Cleared first, so that the red fill found afterwards can only have come from the comment.
  square->fill.reset();
  comment_props_of(*rig.app).make_default(0, 5);
  EXPECT_EQ(style(CommentTool::Square).color, (folium_ui::comments::Rgb{0, 0, 1}));
  EXPECT_EQ(style(CommentTool::Square).fill, (folium_ui::comments::Rgb{1, 0, 0}));
  EXPECT_EQ(rig.app->notice.text, "New rectangle comments will look like this one");
  // The style is kept with the settings.
  {
    // A second app restored from the first one's saved state shows that colour and fill survive
    // the round trip, not just the running session.
    auto restored = folium_ui::FoliumApp::create();
    restored->restore(rig.app->persist());
    const auto kept = folium_ui::comments::style_for(comment_prefs_of(*restored), CommentTool::Square);
    EXPECT_EQ(kept.color, (folium_ui::comments::Rgb{0, 0, 1}));
    EXPECT_EQ(kept.fill, (folium_ui::comments::Rgb{1, 0, 0}));
  }
  // A rectangle without fill clears the tool's fill.
  ASSERT_TRUE(rig.app->session.apply(rig.doc().id, Edit::SetAnnotationFill{0, 5, std::nullopt}));
  // The rectangle has just lost its fill, and the tool still holds the red from before. An absent
  // fill has to be copied too, not skipped.
  comment_props_of(*rig.app).make_default(0, 5);
  EXPECT_FALSE(style(CommentTool::Square).fill);
  // The line: its width as it is, and the message with the tool's own label.
  comment_props_of(*rig.app).make_default(0, 0);
  // The default takes the stored width of 20, not the 12 that the dialog would show for the same
  // line.
  EXPECT_EQ(style(CommentTool::Line).width, 20);
  EXPECT_EQ(rig.app->notice.text, "New line comments will look like this one");
  comment_props_of(*rig.app).make_default(0, 1);
  EXPECT_EQ(rig.app->notice.text, "New add a sticky note comments will look like this one");
  EXPECT_EQ(style(CommentTool::Note).color, (folium_ui::comments::Rgb{1, 1, 0}));
}

TEST(CommentPropsDefault, AFreehandDrawingNamesTheDrawTool) {
  Rig rig;
  // The sample PDF has no freehand drawing, so one is added through an edit.
  folium_annot::NewAnnotation ink;
  ink.color = {0, 0, 1};
  ink.shape = folium_annot::shapes::Ink{{{{100, 400}, {300, 400}}}};
  ASSERT_TRUE(rig.app->session.apply(rig.doc().id, Edit::AddAnnotation{ink}));
  const auto& list = rig.doc().info.annotations;
  // Found by its subtype, so the test does not rely on the index the new annotation was given.
  const auto it = std::find_if(list.begin(), list.end(), [](const auto& a) { return a.subtype == "Ink"; });
  ASSERT_NE(it, list.end());
  comment_props_of(*rig.app).make_default(it->page, it->index);
  // The message uses the tool's name, "draw", not the PDF subtype "Ink".
  EXPECT_EQ(rig.app->notice.text, "New draw comments will look like this one");
}

}  // namespace comment_props_tests
