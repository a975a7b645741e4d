// Filling a form on the page: the value a commit makes, the editor's font size, Tab order,
// the date picker's months, what a click on each kind of field does, the push buttons'
// actions and the marks over the fields, on a painted page surface too; then the whole
// application without a window, clicking, typing and tabbing through a real form.

#include <gtest/gtest.h>

#include "canvas/app_fixture.hpp"
#include "canvas/surface_fixture.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/ui/i18n/edit_label.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/app/tab.hpp"
#include "screen_names.hpp"
#include "held_jobs.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/scripts/script_console.hpp"

namespace {

namespace F = folium_ui::forms_ui;
using namespace screen_test_names;
using namespace folium_forms;
using loom_ui::gui::Vec2;

// Builds a field with one widget on page 0. Every field made here gets the same rectangle, so
// several in one list lie exactly on top of each other; tests that need another page, rank or
// visibility change the widget afterwards. A flags value of 1 makes the field read-only.
Field field(std::string name, FieldKind kind, std::vector<std::string> value = {},
            std::uint32_t flags = 0) {
  Field f;
  f.name = std::move(name);
  f.kind = kind;
  f.value = std::move(value);
  f.flags = flags;
  folium_forms::Widget w;
  w.page = 0;
  w.rect = {72, 700, 272, 720};
  f.widgets.push_back(w);
  return f;
}

// Builds the edit a test expects, so that a queued edit can be compared with it as a whole, name
// and value together.
Edit fill(std::string name, FieldValue v) { return Edit(Edit::SetFieldValue{std::move(name), std::move(v)}); }

// ---- The value a commit makes ----

TEST(FormFocus, ACommitEditsOnlyWhatChanged) {
  // The four fields differ in what a commit may do with them: text with and without a value, a
  // multiple-choice list, and a combo box that a commit leaves alone. The last case names a field
  // that is not among them.
  const F::Fields fields{field("t", FieldKind::Text, {"old"}),
                         field("empty", FieldKind::Text),
                         field("m", FieldKind::List, {"x", "y"}, folium_forms::FF_MULTI_SELECT),
                         field("c", FieldKind::Combo, {"one"})};
  // One editor state and the edit it should give. No edit means the commit has nothing to change,
  // so it must not add an undo step either.
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> selection;
    std::optional<Edit> edit;
  };
  const std::vector<Case> cases{
      {"t", "old", {"old"}, std::nullopt},
      {"t", "new", {"old"}, fill("t", FieldValue::text("new"))},
      {"empty", "", {}, std::nullopt},
      {"empty", "a", {}, fill("empty", FieldValue::text("a"))},
      // Switched on and off again: the same selection.
      {"m", "", {"x", "y"}, std::nullopt},
      // A selected option switched off and on again moves to the end: a change.
      {"m", "", {"y", "x"}, fill("m", FieldValue::choice({"y", "x"}))},
      // A combo box's choice is made by its option list, never by a commit.
      {"c", "two", {"two"}, std::nullopt},
      {"gone", "x", {}, std::nullopt},
  };
  // The focus is filled in by hand instead of through open_focus, so text and selection can take
  // combinations that opening the field would not give, such as a typed text in a combo box.
  for (const auto& c : cases) {
    F::Focus focus;
    focus.name = c.name;
    focus.text = c.text;
    focus.selection = c.selection;
    EXPECT_EQ(F::draft_edit(focus, fields), c.edit) << c.name << " " << c.text;
  }
}

TEST(FormFocus, OpeningTakesTheFieldsValueAndCommitHandsTheEditOn) {
  // Two values show the difference between the two drafts: the text takes the first value only,
  // while the selection takes both.
  const Field t = field("t", FieldKind::Text, {"old", "other"});
  const F::Focus f = F::open_focus(t, 0);
  EXPECT_EQ(f.text, "old");
  EXPECT_EQ(f.selection, (std::vector<std::string>{"old", "other"}));
  EXPECT_TRUE(f.grab_focus);
  folium_ui::canvas::DocView view;
  F::FormView form;
  form.focus = f;
  form.focus->text = "typed";
  // Commit does not touch the document. It leaves the edit in the view's queue, drops the focus
  // and keeps a copy of the closed editor's state in committed, which is how the typed text can
  // still be read after the focus is gone.
  F::commit(view, form, {t});
  EXPECT_FALSE(form.focus);
  EXPECT_EQ(view.queued_edit, fill("t", FieldValue::text("typed")));
  ASSERT_TRUE(form.committed);
  EXPECT_EQ(form.committed->text, "typed");
  // Nothing changed: the focus is simply dropped.
  view.queued_edit.reset();
  // Both results of the first commit are emptied, or the checks below would see the old ones and
  // could not tell that the second commit left nothing.
  form.committed.reset();
  form.focus = F::open_focus(t, 0);
  F::commit(view, form, {t});
  EXPECT_FALSE(form.focus);
  EXPECT_FALSE(view.queued_edit);
  EXPECT_FALSE(form.committed);
}

// A value the document changed under an open editor (a calculation the previous field's
// change ran) is taken while nothing was typed, so filling the field in keeps it; what the
// user typed is never replaced.
TEST(FormFocus, AnUntouchedEditorTakesTheValueACalculationGaveItsField) {
  Field total = field("total", FieldKind::Text, {"9"});
  F::Focus f = F::open_focus(total, 0);
  // The field changes behind the open editor, which still holds "9".
  total.value = {"15"};
  F::take_new_value(f, total);
  EXPECT_EQ(f.text, "15");
  // With "15" taken over, draft and field agree and leaving the editor makes no edit. Had the
  // draft stayed at "9", the commit would have written 9 over the calculated 15.
  EXPECT_EQ(F::draft_edit(f, {total}), std::nullopt);
  f.text = "20";
  total.value = {"31"};
  // The draft "20" differs from the "15" the editor last took from the field, so it counts as
  // typed and stays, although the field has moved on to "31".
  F::take_new_value(f, total);
  EXPECT_EQ(f.text, "20");
  // The draft is compared with the field's present value, 31, so committing it is a change and 20
  // replaces the calculated value.
  EXPECT_EQ(F::draft_edit(f, {total}), fill("total", FieldValue::text("20")));
  Field list = field("list", FieldKind::List, {"a"});
  F::Focus g = F::open_focus(list, 0);
  // For a list the selection is the draft: adding "b" counts as typing, so the field's new value
  // "c" does not replace it.
  g.selection = {"a", "b"};
  list.value = {"c"};
  F::take_new_value(g, list);
  EXPECT_EQ(g.selection, (std::vector<std::string>{"a", "b"}));
}

// A size above zero before Tf is used as it stands, even 14 points in a field 5 high. Size 0, or
// no readable size, falls back on the field's height, kept between 6 and 12 points: a height of 5
// gives 6, 20 gives 12, and 100 still gives 12.
TEST(FormFocus, TheEditorFontComesFromTheDefaultAppearance) {
  struct Case {
    std::string da;
    double height;
    double points;
  };
  const std::vector<Case> cases{{"/Helv 0 Tf 0 g", 20, 12}, {"/Helv 0 Tf 0 g", 5, 6},
                                {"/Helv 0 Tf 0 g", 8, 6},   {"/Helv 14 Tf 0 g", 5, 14},
                                {"Tf /Helv 9", 15, 9},      {"/Helv 0 g", 40, 12},
                                {"/Helv x Tf", 10, 6},      {"", 100, 12}};
  for (const auto& c : cases) EXPECT_EQ(F::editor_points(c.da, c.height), c.points) << c.da;
  // The size has to stand before the operator, so a number after Tf is not one. That is why "Tf
  // /Helv 9" above is sized by its height of 15.
  EXPECT_FALSE(F::da_size("Tf 12"));
  EXPECT_EQ(F::da_size("/Helv 9.5 Tf"), 9.5);
  // Points times zoom, held between 6 and 64 pixels: 72 x 5 = 360 and 14 x 5 = 70 both come down
  // to 64, 6 x 0.5 = 3 is raised to 6, and 12 x 1.5 = 18 passes unchanged.
  EXPECT_EQ(F::editor_pixels(72, 5), 64);
  EXPECT_EQ(F::editor_pixels(14, 5), 64);
  EXPECT_EQ(F::editor_pixels(6, 0.5f), 6);
  EXPECT_EQ(F::editor_pixels(12, 1.5f), 18);
}

// ---- Tab order ----

TEST(FormTabs, TabVisitsTheFillableWidgetsInRankOrderAndWraps) {
  // Only "b" (index 0) and "a" (index 6) can be stops. The others drop out for being read-only, of
  // a kind that Tab passes over, hidden, or without a page.
  F::Fields fields{field("b", FieldKind::Text), field("ro", FieldKind::Text, {}, 1),
                   field("box", FieldKind::CheckBox), field("radio", FieldKind::Radio),
                   field("push", FieldKind::PushButton), field("sig", FieldKind::Signature),
                   field("a", FieldKind::Combo), field("hidden", FieldKind::Text),
                   field("off", FieldKind::List)};
  fields[0].widgets.push_back(fields[0].widgets[0]);  // two widgets: two stops
  // The ranks run against the order of the list: "a" gets 1 and the two widgets of "b" get 2 and
  // 3, so a result in list order would fail.
  fields[0].widgets[0].tab = 2;
  fields[0].widgets[1].tab = 3;
  fields[6].widgets[0].tab = 1;
  fields[7].widgets[0].hidden = true;
  // A widget that belongs to no page has no place to put an editor, so it is no stop although its
  // list could be filled in.
  fields[8].widgets[0].page.reset();
  // A stop is the field's index in the list followed by the widget's index in that field, so {0,
  // 1} is the second widget of "b".
  EXPECT_EQ(F::tab_stops(fields), (std::vector<F::TabStop>{{6, 0}, {0, 0}, {0, 1}}));
  F::Focus at;
  at.name = "b";
  at.widget = 1;
  EXPECT_EQ(F::tab_move(fields, at, true), (F::TabStop{6, 0}));   // the last goes to the first
  at.name = "a";
  at.widget = 0;
  EXPECT_EQ(F::tab_move(fields, at, false), (F::TabStop{0, 1}));  // the first goes to the last
  at.name = "b";
  at.widget = 0;
  EXPECT_EQ(F::tab_move(fields, at, true), (F::TabStop{0, 1}));
  at.name = "box";
  // A check box is not a stop, so there is no position to move on from and the result is empty
  // instead of a jump to the first stop.
  EXPECT_FALSE(F::tab_move(fields, at, true));
}

// Moving on does two things at once: it commits the editor being left and opens the next one, even
// where the next widget is on a page that has not been painted yet.
TEST(FormTabs, TabOntoAFieldOfAPageNotDrawnGoesToThatPage) {
  F::Fields fields{field("a", FieldKind::Text), field("b", FieldKind::Text)};
  fields[1].widgets[0].page = 3;
  fields[1].widgets[0].tab = 5;
  folium_ui::canvas::DocView view;
  view.page_count = 4;
  // Only page 0 counts as drawn, so the target on page 3 has no screen position and the view has
  // to turn to that page.
  view.drawn.page_xforms.emplace_back(0, folium_ui::canvas::PageXform{});
  F::FormView form;
  form.focus = F::open_focus(fields[0], 0);
  form.focus->text = "typed";
  F::tab_to(view, form, fields, true);
  ASSERT_TRUE(form.focus);
  EXPECT_EQ(form.focus->name, "b");
  EXPECT_TRUE(form.focus->caret_to_end);
  EXPECT_EQ(view.page, 3u);
  // The edit belongs to the field that was left, "a", while the focus is already on "b".
  EXPECT_EQ(view.queued_edit, fill("a", FieldValue::text("typed")));
}

// ---- The date picker ----

TEST(FormCalendar, MonthsAreLaidOutFromSunday) {
  // The grid holds the weekday of the first (0 is Sunday), the number of days and the rows of
  // weeks. February 2024 starts on a Thursday: 4 blanks + 29 days = 33 cells, which need 5 rows.
  // February 2015 starts on a Sunday, and its 28 days fill exactly 4.
  EXPECT_EQ(F::month_grid(2024, 2), (F::MonthGrid{4, 29, 5}));
  EXPECT_EQ(F::month_grid(2015, 2), (F::MonthGrid{0, 28, 4}));
  EXPECT_EQ(F::month_grid(2023, 2).days, 28u);
  EXPECT_EQ(F::month_grid(1970, 1).first_weekday, 4u);
  // A century year is a leap year only if 400 divides it, so 1900 has 28 days in February and 2000
  // has 29.
  EXPECT_EQ(F::month_grid(1900, 2).days, 28u);
  EXPECT_EQ(F::month_grid(2000, 2).days, 29u);
  // Stepping past either end of the year has to change the year too, since the month stays within
  // 1 to 12.
  EXPECT_EQ(F::step_month(2025, 1, false), (std::pair<std::int32_t, std::uint32_t>{2024, 12}));
  EXPECT_EQ(F::step_month(2025, 12, true), (std::pair<std::int32_t, std::uint32_t>{2026, 1}));
  F::Focus f;
  f.text = "03/05/2024";
  const folium_engine::dates::Day today{2026, 7, 9};
  // The month comes from the date in the draft, read in the field's pattern: "03/05/2024" is 5
  // March, not 3 May. A draft that cannot be read as a date falls back on today's month.
  EXPECT_EQ(F::month_to_show(f, "mm/dd/yyyy", today), (std::pair<std::int32_t, std::uint32_t>{2024, 3}));
  f.text = "not a date";
  EXPECT_EQ(F::month_to_show(f, "mm/dd/yyyy", today), (std::pair<std::int32_t, std::uint32_t>{2026, 7}));
  // A month the user has paged to is kept in the focus and goes before today's month, or the
  // picker would jump back on the next frame.
  f.shown_month = std::pair<std::int32_t, std::uint32_t>{1999, 1};
  EXPECT_EQ(F::month_to_show(f, "mm/dd/yyyy", today), (std::pair<std::int32_t, std::uint32_t>{1999, 1}));
}

// ---- Clicks ----

TEST(FormClicks, TheEarlierFieldWinsAndHiddenWidgetsTakeNothing) {
  // All three widgets cover the same rectangle. The hidden one is first in the list, so it would
  // win if hidden widgets were not passed over.
  F::Fields fields{field("hidden", FieldKind::Text), field("first", FieldKind::Text),
                   field("second", FieldKind::Text)};
  fields[0].widgets[0].hidden = true;
  const std::vector<folium_render::inspect::PageInfo> pages{
      folium_render::inspect::PageInfo::make("1", {0, 0, 612, 792}, {0, 0, 612, 792}, 0, 1)};
  // The page is drawn at one pixel a point from the origin, so only the vertical axis turns over:
  // screen y 85 is user y 792 - 85 = 707, inside the widget's 700 to 720.
  const folium_ui::canvas::PageXform xf{{0, 0, 612, 792}, {612, 792}, 0};
  const Vec2 inside{100, 85};  // user (100, 707)
  EXPECT_EQ(F::hit_widget(fields, xf, pages, 0, inside), (F::TabStop{1, 0}));
  EXPECT_FALSE(F::hit_widget(fields, xf, pages, 0, {400, 400}));
  // The same point asked about on page 1 finds nothing, because the widgets stand on page 0.
  EXPECT_FALSE(F::hit_widget(fields, xf, pages, 1, inside));
}

TEST(FormClicks, EachKindActsOnItsClick) {
  using folium_ui::canvas::DocView;
  using R = F::ButtonRefusal;
  Field radio = field("r", FieldKind::Radio);
  radio.widgets[0].on_state = "a";
  radio.widgets.push_back(radio.widgets[0]);
  radio.widgets[1].on_state = "b";
  // What a click leaves: the view's waiting edit and the tab's form record.
  struct Clicked : DocView {
    F::FormView forms;
  };
  // Runs one click on a fresh view and hands back everything it left. The focus starts on another
  // field, so a kind that drops the focus can be told from one that does not touch it.
  const auto click = [](const Field& f, std::size_t widget = 0, bool may_fill = true) {
    Clicked v;
    v.forms.focus = F::Focus{.name = "other"};
    F::click_field(v, v.forms, {f}, f, widget, may_fill);
    return v;
  };
  // Check boxes toggle and drop the focus.
  Clicked v = click(field("box", FieldKind::CheckBox));
  EXPECT_EQ(v.queued_edit, fill("box", FieldValue::check(true)));
  EXPECT_FALSE(v.forms.focus);
  EXPECT_EQ(click(field("box", FieldKind::CheckBox, {"Yes"})).queued_edit,
            fill("box", FieldValue::check(false)));
  // A radio button selects its own state; the selected one turns the group off.
  EXPECT_EQ(click(radio, 1).queued_edit, fill("r", FieldValue::radio("b")));
  radio.value = {"a"};
  EXPECT_EQ(click(radio, 1).queued_edit, fill("r", FieldValue::radio("b")));
  EXPECT_EQ(click(radio, 0).queued_edit, fill("r", FieldValue::radio(std::nullopt)));
  // With this flag the selected button cannot be switched off by a click. No edit is made, but the
  // old focus is still dropped.
  radio.flags = folium_forms::FF_NO_TOGGLE_TO_OFF;
  v = click(radio, 0);
  EXPECT_FALSE(v.queued_edit);
  EXPECT_FALSE(v.forms.focus);
  // A button without an on state has nothing to select. Clicking it clears the group when the
  // group has a value, here "a" even with the flag set, and does nothing once the value is empty.
  radio.widgets[0].on_state.reset();
  EXPECT_EQ(click(radio, 0).queued_edit, fill("r", FieldValue::radio(std::nullopt)));
  radio.value.clear();
  EXPECT_FALSE(click(radio, 0).queued_edit);
  // Text fields open their editor.
  v = click(field("t", FieldKind::Text, {"v"}));
  ASSERT_TRUE(v.forms.focus);
  EXPECT_EQ(v.forms.focus->name, "t");
  EXPECT_EQ(v.forms.focus->text, "v");
  // Buttons: their action, or why nothing happens.
  Field push = field("go", FieldKind::PushButton);
  EXPECT_EQ(click(push).forms.button_refusal, (R{R::Kind::NoAction, "go"}));
  // A click does not run the action. It leaves the field's name and the action in pending_button
  // for the application to carry out, and a signature field likewise leaves only a request to
  // sign.
  push.button = folium_forms::af::ButtonAction{folium_forms::af::ButtonAction::Named{"NextPage"}};
  EXPECT_EQ(click(push).forms.pending_button, (std::pair{std::string("go"), *push.button}));
  EXPECT_EQ(click(field("sig", FieldKind::Signature)).forms.sign_request, "sig");
  // Read-only fields and documents that may not be filled refuse every kind.
  EXPECT_EQ(click(field("ro", FieldKind::CheckBox, {}, 1)).forms.button_refusal,
            (R{R::Kind::ReadOnly, "ro"}));
  // A document that may not be filled is checked before the kind of field. The refusal then
  // carries no field name, as the reason lies with the document and not with the field.
  for (const auto kind : {FieldKind::Text, FieldKind::CheckBox, FieldKind::Radio,
                          FieldKind::PushButton, FieldKind::Combo, FieldKind::List,
                          FieldKind::Signature}) {
    const Clicked refused = click(field("f", kind), 0, false);
    EXPECT_EQ(refused.forms.button_refusal, (R{R::Kind::NotFillable, {}}));
    EXPECT_FALSE(refused.queued_edit);
    EXPECT_EQ(F::field_cursor(field("f", kind), false), loom_ui::gui::Shape::NotAllowed);
  }
}

TEST(FormClicks, ThePointerTellsWhatAClickWouldDo) {
  using loom_ui::gui::Shape;
  // A push button without an action shows the refusing pointer, matching the refusal that clicking
  // it gives; once it has one it shows the hand.
  Field push = field("p", FieldKind::PushButton);
  EXPECT_EQ(F::field_cursor(push, true), Shape::NotAllowed);
  push.button = folium_forms::af::ButtonAction{folium_forms::af::ButtonAction::Alert{"hi"}};
  EXPECT_EQ(F::field_cursor(push, true), Shape::PointingHand);
  EXPECT_EQ(F::field_cursor(field("t", FieldKind::Text), true), Shape::Text);
  EXPECT_EQ(F::field_cursor(field("t", FieldKind::Text, {}, 1), true), Shape::NotAllowed);
  // The read-only flag that turns a text field's pointer to NotAllowed does not do so for a
  // signature field.
  EXPECT_EQ(F::field_cursor(field("s", FieldKind::Signature, {}, 1), true), Shape::PointingHand);
  EXPECT_EQ(F::field_cursor(field("c", FieldKind::CheckBox), true), Shape::PointingHand);
}

// A name covers itself and whatever follows it after a dot, so "a" reaches "a.b.c" but not "ab".
// Upper and lower case count as different.
TEST(FormButtons, NamesAddressTheirFieldsAndEveryFieldBelow) {
  const std::vector<std::string> a{"a"};
  EXPECT_TRUE(F::addressed("a", a));
  EXPECT_TRUE(F::addressed("a.b", a));
  EXPECT_TRUE(F::addressed("a.b.c", a));
  EXPECT_FALSE(F::addressed("ab", a));
  EXPECT_FALSE(F::addressed("b", a));
  EXPECT_FALSE(F::addressed("A", a));
}

TEST(FormMarks, RepaintedValuesShowWhatTheFieldWillDraw) {
  EXPECT_EQ(F::shown_value(field("c", FieldKind::CheckBox, {"Yes"})), "\u2714");
  EXPECT_EQ(F::shown_value(field("c", FieldKind::CheckBox, {"Off"})), "");
  EXPECT_EQ(F::shown_value(field("c", FieldKind::CheckBox)), "");
  // One bullet stands for one character, not one byte: the value has 6 characters but 7 bytes in
  // UTF-8, because of its accented letter.
  EXPECT_EQ(F::shown_value(field("p", FieldKind::Text, {"s\u00e9cret"}, folium_forms::FF_PASSWORD)),
            "\u2022\u2022\u2022\u2022\u2022\u2022");
  // Percent signs and braces come back as they are, so a value must not be handled as a format
  // string on its way to the screen.
  EXPECT_EQ(F::shown_value(field("t", FieldKind::Text, {"100% {name}"})), "100% {name}");
}

// ---- The whole application ----

// Two pages. Page 1: a text field, a check box, a radio group of two, a read-only field,
// a button that steps a page, one without action, a date field, a multiple-choice list, a
// combo box and a button that submits; page 2: one more text field.
std::string form_pdf() {
  // The appearance names the on state "Yes", which is the value the check box takes when clicked.
  // Both states share object 20, an empty stream, because the tests look at values and not at the
  // drawing.
  const std::string ap = "/AP << /N << /Yes 20 0 R /Off 20 0 R >> >>";
  // An object's number is its place in this list, counted from 1, and the references in the
  // strings rely on it. The two empty dictionaries near the end only fill numbers 18 and 19 so
  // that the stream becomes 20. Add new objects at the end, or renumber every reference.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R 10 0 R 11 0 R 12 0 "
      "R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R] /DA (/Helv 0 Tf 0 g) >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 8 0 R 9 0 R 10 "
      "0 R 11 0 R 12 0 R 14 0 R 15 0 R 16 0 R 17 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [13 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [72 700 272 720] /P 3 0 R /F 4 >>",
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (agree) /Rect [72 660 92 680] /P 3 0 R /F 4 "
      "/AS /Off " + ap + " >>",
      "<< /FT /Btn /Ff 32768 /T (size) /Kids [8 0 R 9 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [72 620 92 640] /P 3 0 R /F 4 /AS /Off "
      "/AP << /N << /small 20 0 R /Off 20 0 R >> >> >>",
      "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [112 620 132 640] /P 3 0 R /F 4 /AS /Off "
      "/AP << /N << /large 20 0 R /Off 20 0 R >> >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 1 /T (ro) /V (fixed) /Rect [72 580 272 600] "
      "/P 3 0 R /F 4 >>",
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (next) /Rect [300 700 400 720] "
      "/P 3 0 R /F 4 /A << /S /Named /N /NextPage >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (dead) /Rect [300 660 400 680] "
      "/P 3 0 R /F 4 >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (later) /Rect [72 700 272 720] /P 4 0 R /F 4 >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (when) /Rect [72 540 272 560] /P 3 0 R /F 4 "
      "/AA << /F << /S /JavaScript /JS (AFDate_FormatEx\\(\"mm/dd/yyyy\"\\);) >> >> >>",
      "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 2097152 /T (pick) /Opt [(x) (y) (z)] /V [(y)] "
      "/Rect [300 540 400 600] /P 3 0 R /F 4 >>",
      "<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (combo) /Opt [(one) (two)] /V (one) "
      "/Rect [300 500 400 520] /P 3 0 R /F 4 >>",
      "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (send) /Rect [300 460 400 480] "
      "/P 3 0 R /F 4 /A << /S /SubmitForm /F (https://example.test/%s{name}) >> >>",
      "<< >>",
      "<< >>",
      "<< /Length 0 >>\nstream\n\nendstream",
  });
}

// The whole application with the form open in the active tab, driven by the harness's pointer and
// keys. Tests name points in the page's own coordinates and read results from the document, so
// they cover the path from input through the queued edit to the stored value.
struct FormApp : folium_ui::testing::BlankPageApp {
  FormApp() {
    const std::string pdf = form_pdf();
    EXPECT_TRUE(opener_of(*app).open_bytes_with_focus("form.pdf", std::nullopt,
                                                   {pdf.begin(), pdf.end()}, true));
    settle();
  }
  // The application with the form `pdf` open under `name` instead.
  FormApp(const std::string& name, const std::string& pdf)
      : BlankPageApp(name, {pdf.begin(), pdf.end()}) {
    settle();
  }
  // Looked up anew at each call, so it follows the active tab instead of holding on to an earlier
  // one.
  folium_ui::canvas::DocView& view() { return app->tabs[*app->active_tab]->view; }
  // Form filling's record of the active tab.
  F::FormView& form() { return folium_ui::form_view_of(*app, view().doc); }
  const folium_engine::Document& doc() { return *app->session.get(view().doc); }
  const Field& get(std::string_view name) {
    const Field* f = F::find_field(*doc().fields, name);
    EXPECT_NE(f, nullptr) << name;
    return *f;
  }
  // The screen point of a user-space point of the form's page.
  Vec2 at(double x, double y) { return folium_ui::testing::letter_page_point(view(), x, y); }
  // Work is handed on between frames: a click queues an edit or a pending button that is carried
  // out afterwards. Four frames let such a chain finish before a test looks at the result.
  void settle() {
    for (int i = 0; i < 4; ++i) frame();
  }
  // Move, press and release get a frame of their own, so the widget is under the pointer before
  // the press and the press is seen before the release.
  void click(Vec2 p) {
    h.move(p);
    frame();
    h.press();
    frame();
    h.release();
    settle();
  }
  // Pushes the characters as text events, all taken in by one frame. They go to whatever has the
  // keyboard, so an editor must be open first.
  void type(std::u32string_view text) {
    for (char32_t c : text)
      h.ctx().input().push({loom_ui::gui::InputEvent::Kind::Text, {}, 0, false, {}, {}, 0, false, c});
    frame();
  }
  std::size_t undo_steps() { return doc().editor->undo.size(); }
};

TEST(FormApp, TypedTextIsCommittedByEnterAndTheSameTextMakesNoEdit) {
  FormApp s;
  s.click(s.at(150, 710));
  ASSERT_TRUE(s.form().focus);
  EXPECT_EQ(s.form().focus->name, "name");
  s.type(U"Ana 100%");
  // Text still in the editor counts as unsaved work, although the document itself has not changed
  // yet.
  EXPECT_TRUE(s.app->has_unsaved_work(*s.app->active_tab));
  s.h.key(loom_ui::gui::Key::Enter);
  s.settle();
  EXPECT_FALSE(s.form().focus);
  EXPECT_EQ(s.get("name").value, (std::vector<std::string>{"Ana 100%"}));
  // The count is taken after the first commit, so both the unchanged Enter and the Escape below
  // have to leave it alone.
  const std::size_t steps = s.undo_steps();
  // Opening it again and pressing Enter changes nothing.
  s.click(s.at(150, 710));
  s.h.key(loom_ui::gui::Key::Enter);
  s.settle();
  EXPECT_EQ(s.undo_steps(), steps);
  // Escape after typing leaves the field as it was.
  s.click(s.at(150, 710));
  s.type(U"zzz");
  s.h.key(loom_ui::gui::Key::Escape);
  s.settle();
  EXPECT_FALSE(s.form().focus);
  EXPECT_EQ(s.get("name").value, (std::vector<std::string>{"Ana 100%"}));
  EXPECT_EQ(s.undo_steps(), steps);
}

TEST(FormApp, ACheckBoxClickedTwiceIsAsBeforeWithTwoSteps) {
  FormApp s;
  const std::size_t steps = s.undo_steps();
  s.click(s.at(82, 670));
  EXPECT_EQ(s.get("agree").value, (std::vector<std::string>{"Yes"}));
  // The field's value and its widget's state have to change together, since the state decides
  // which appearance is drawn.
  EXPECT_EQ(s.get("agree").widgets[0].state, "Yes");
  s.click(s.at(82, 670));
  EXPECT_TRUE(s.get("agree").value.empty());
  // Going back to the first state is an edit of its own. The two clicks are not merged or
  // cancelled out, so each can be undone by itself.
  EXPECT_EQ(s.undo_steps(), steps + 2);
  EXPECT_EQ(folium_ui::i18n::edit_label(s.doc().editor->undo.back().label), "Fill in agree");
}

TEST(FormApp, ARadioClickSelectsItsButtonAndClearsTheOther) {
  FormApp s;
  s.click(s.at(122, 630));
  EXPECT_EQ(s.get("size").value, (std::vector<std::string>{"large"}));
  s.click(s.at(82, 630));
  EXPECT_EQ(s.get("size").value, (std::vector<std::string>{"small"}));
  EXPECT_EQ(s.get("size").widgets[0].state, "small");
  // The widget that lost the selection must go back to "Off", or the page would show two buttons
  // switched on.
  EXPECT_EQ(s.get("size").widgets[1].state, "Off");
  // The selected one turns the group off.
  s.click(s.at(82, 630));
  EXPECT_TRUE(s.get("size").value.empty());
}

TEST(FormApp, RefusedFieldsAndButtonsSayWhy) {
  FormApp s;
  s.click(s.at(150, 590));
  EXPECT_EQ(s.app->notice.text, "ro is read-only");
  EXPECT_FALSE(s.form().focus);
  s.click(s.at(350, 670));
  EXPECT_EQ(s.app->notice.text, "dead has no action");
  // The address in the form holds "%s{name}" on purpose: the notice has to show it letter for
  // letter and not fill anything in.
  s.click(s.at(350, 470));
  EXPECT_EQ(s.app->notice.text,
            "send submits the form to https://example.test/%s{name}; Folium doesn't send form "
            "data. Save the document to keep your entries.");
  s.click(s.at(350, 710));
  // Pages count from 0, so the NextPage button has led to the second page.
  EXPECT_EQ(s.view().page, 1u);
}

TEST(FormApp, TabMovesOnAndCommitsWhatWasTyped) {
  FormApp s;
  s.click(s.at(150, 710));
  s.type(U"x");
  s.h.key(loom_ui::gui::Key::Tab);
  s.settle();
  EXPECT_EQ(s.get("name").value, (std::vector<std::string>{"x"}));
  ASSERT_TRUE(s.form().focus);
  const std::string second = s.form().focus->name;
  EXPECT_NE(second, "name");
  // Shift+Tab from the second stop has to lead back to the first, whatever field the second one
  // is.
  s.h.key(loom_ui::gui::Key::Tab, folium_ui::testing::kShift);
  s.settle();
  ASSERT_TRUE(s.form().focus);
  EXPECT_EQ(s.form().focus->name, "name");
}

TEST(FormApp, TheDatePickerCommitsTheDayInTheFieldsPattern) {
  FormApp s;
  // The field is empty, so the picker opens on today's month. A fixed clock makes that March 2024
  // on any day the test runs.
  s.app->session.clock = [] { return std::int64_t{1709294400}; };  // 1 March 2024, noon
  s.click(s.at(150, 550));
  ASSERT_TRUE(s.form().focus);
  s.settle();
  // The day is found by its label among the buttons of the current frame, which is why the frames
  // before it must have drawn the picker.
  const auto day = s.h.ctx().registry().find(loom_ui::gui::Role::Button, "5");
  ASSERT_TRUE(day);
  s.click({(day->bounds.x0 + day->bounds.x1) / 2, (day->bounds.y0 + day->bounds.y1) / 2});
  // Day 5 of the month shown is written in the pattern of the field's format script, mm/dd/yyyy,
  // which gives 03/05/2024.
  EXPECT_EQ(s.get("when").value, (std::vector<std::string>{"03/05/2024"}));
}

TEST(FormApp, AListsOptionsToggleAndDoneCommits) {
  FormApp s;
  s.click(s.at(350, 570));
  ASSERT_TRUE(s.form().focus);
  EXPECT_EQ(s.form().focus->name, "pick");
  const auto z = s.h.ctx().registry().find(loom_ui::gui::Role::CheckBox, "z");
  ASSERT_TRUE(z);
  const auto centre = [](const auto& n) {
    return Vec2{(n->bounds.x0 + n->bounds.x1) / 2, (n->bounds.y0 + n->bounds.y1) / 2};
  };
  // A click inside the list keeps it open.
  s.click(centre(z));
  ASSERT_TRUE(s.form().focus);
  // The draft starts from the stored "y", and "z" is added behind it. The document is not changed
  // until Done commits the selection.
  EXPECT_EQ(s.form().focus->selection, (std::vector<std::string>{"y", "z"}));
  const auto done = s.h.ctx().registry().find(loom_ui::gui::Role::Button, "Done");
  ASSERT_TRUE(done);
  s.click(centre(done));
  EXPECT_EQ(s.get("pick").value, (std::vector<std::string>{"y", "z"}));
  // The combo box's chosen option picked again still edits.
  const std::size_t steps = s.undo_steps();
  s.click(s.at(350, 510));
  const auto one = s.h.ctx().registry().find(loom_ui::gui::Role::MenuItem, "one");
  ASSERT_TRUE(one);
  s.click(centre(one));
  EXPECT_FALSE(s.form().focus);
  // Picking an option makes an edit directly, without the comparison that a commit does, so even
  // the same value adds an undo step.
  EXPECT_EQ(s.undo_steps(), steps + 1);
  // A click outside the list and the widget leaves it.
  s.click(s.at(350, 510));
  ASSERT_TRUE(s.form().focus);
  s.click(s.at(500, 200));
  EXPECT_FALSE(s.form().focus);
}

TEST(FormApp, SavingCommitsTheOpenEditorsText) {
  FormApp s;
  s.click(s.at(150, 710));
  s.type(U"kept");
  // No frame runs between this call and the check, so the value has to be in the document by the
  // time it returns. Saving depends on that, as it would otherwise write the file without the open
  // editor's text.
  ASSERT_TRUE(s.app->commit_form_typing());
  EXPECT_EQ(s.get("name").value, (std::vector<std::string>{"kept"}));
  EXPECT_FALSE(s.form().focus);
}

TEST(FormApp, AFieldThatIsGoneLosesItsEditor) {
  FormApp s;
  // The focus holds a name and not a pointer, so it can outlive its field. The next frames find no
  // such field and have to drop the editor.
  s.form().focus = F::Focus{.name = "renamed away"};
  s.settle();
  EXPECT_FALSE(s.form().focus);
}

TEST(FormApp, AResetButtonNamingAParentResetsItsDescendantsOnly) {
  FormApp s;
  s.click(s.at(122, 630));
  s.click(s.at(82, 670));
  ASSERT_EQ(s.get("size").value, (std::vector<std::string>{"large"}));
  // The pending action is set by hand, as a click would leave it, so actions that no button of the
  // form has can be tried. "b" is only the name used in notices.
  s.form().pending_button = std::pair{
      std::string("b"), folium_forms::af::ButtonAction{folium_forms::af::ButtonAction::ResetForm{{"size"}, false}}};
  s.settle();
  EXPECT_EQ(folium_ui::i18n::edit_label(s.doc().editor->undo.back().label), "Clear form");
  EXPECT_TRUE(s.get("size").value.empty());
  // The check box was filled in too, but the action names only "size", so its value has to survive
  // the reset.
  EXPECT_EQ(s.get("agree").value, (std::vector<std::string>{"Yes"}));
  s.form().pending_button = std::pair{
      std::string("b"), folium_forms::af::ButtonAction{folium_forms::af::ButtonAction::Named{"Find"}}};
  s.frame();
  // An action the application does not carry out ends in a notice with the button's name, instead
  // of passing in silence.
  EXPECT_EQ(s.app->notice.text, "b: the Find action isn't supported yet");
  s.form().pending_button = std::pair{
      std::string("b"), folium_forms::af::ButtonAction{folium_forms::af::ButtonAction::Hide{{"name"}, true}}};
  s.frame();
  s.settle();
  EXPECT_EQ(folium_ui::i18n::edit_label(s.doc().editor->undo.back().label), "Hide a field");
  EXPECT_TRUE(s.get("name").widgets[0].hidden);
}

TEST(FormApp, AScriptButtonRunsItsScriptAndShowsItsAlert) {
  FormApp s;
  // The alert comes out as the application's notice, which needs no window and can be read as
  // text.
  s.form().pending_button =
      std::pair{std::string("b"), folium_forms::af::button_script("app.alert(\"done\");")};
  s.settle();
  EXPECT_EQ(s.app->notice.text, "done");
}

TEST(FormApp, AScriptButtonsFieldChangesReachTheDocumentAsOneUndoStep) {
  FormApp s;
  const std::size_t steps = s.undo_steps();
  // The script's change goes through the editor like any other edit, so one undo takes back all it
  // did.
  s.form().pending_button = std::pair{
      std::string("b"), folium_forms::af::button_script("getField(\"name\").value = \"Ada\";")};
  s.settle();
  EXPECT_EQ(s.get("name").value, (std::vector<std::string>{"Ada"}));
  ASSERT_EQ(s.undo_steps(), steps + 1);
  EXPECT_EQ(folium_ui::i18n::edit_label(s.doc().editor->undo.back().label), "Run JavaScript");
  s.app->run_command("edit.undo");
  s.settle();
  EXPECT_TRUE(s.get("name").value.empty());
}

// A row removed from a dynamic form is laid out again on a job while the rows laid out before
// stay on the screen; their fields stand where other rows of the data now are (the one that
// shows "two" is the data's second row, "three"), so they take no typing, and the form is not
// cleared nor its copy autosaved, until the new pages are in. Typed into then, a field's value
// lands in the row it shows; a clear asked for meanwhile clears the rows that are left.
TEST(FormApp, TheFieldsOfRowsLaidOutBeforeTakeNoEditWhileTheFormIsLaidOutAgain) {
  FormApp s("rows.pdf",
            folium_testing::letter_form_pdf(
                "<field name=\"drop\" w=\"1in\" h=\"20pt\"><ui><button/></ui><event "
                "activity=\"click\"><script contentType=\"application/x-formcalc\">"
                "table._Row1.removeInstance(0)</script></event></field>"
                "<subform name=\"table\" layout=\"tb\"><subform name=\"Row1\" layout=\"tb\">"
                "<occur min=\"1\" max=\"-1\"/><field name=\"item\" w=\"2in\" h=\"20pt\">"
                "<ui><textEdit/></ui></field></subform></subform>",
                "<table><Row1><item>one</item></Row1><Row1><item>two</item></Row1>"
                "<Row1><item>three</item></Row1></table>"));
  std::vector<std::function<void()>> held;
  // From here on jobs are collected in held instead of being run. The test decides when the layout
  // is finished, and can look at the time in between.
  folium_ui::testing::hold_jobs(s.app->jobs, held);
  s.app->session.relayout_later = true;
  const folium_engine::DocId id = s.view().doc;
  // The field list is read again at each call, because a new layout replaces the fields and
  // pointers from before it must not be kept.
  const auto rows = [&] {
    std::vector<const Field*> out;
    for (const auto& f : *s.doc().fields)
      if (f.name.find("item") != std::string::npos) out.push_back(&f);
    return out;
  };
  const auto items = [&] {
    std::vector<std::string> out;
    for (const Field* f : rows()) out.push_back(f->value.empty() ? "" : f->value.front());
    return out;
  };
  // Aims at the middle of the row's widget as it is laid out at this moment. After a new layout
  // the same index can be another row at another place.
  const auto row_at = [&](std::size_t n) {
    const auto& r = rows().at(n)->widgets.at(0).rect;
    return s.at((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
  };
  const auto type_into = [&](Vec2 at, std::u32string_view text) {
    s.click(at);
    s.type(text);
    s.h.key(loom_ui::gui::Key::Enter);
    s.settle();
  };
  ASSERT_EQ(items(), (std::vector<std::string>{"one", "two", "three"}));
  // Taken while the old rows are on the screen: this is where "two" is shown, and where the click
  // is aimed after the row's removal.
  const Vec2 second = row_at(1);
  (void)s.app->session.autosave_snapshots();

  // Runs the button's own script, which removes instance 0. The data then holds "two" and "three",
  // while the page still shows all three rows.
  folium_ui::script_console_of(*s.app).run_button(id, "drop", "");
  s.settle();
  ASSERT_TRUE(s.doc().relayout_owed);
  ASSERT_EQ(held.size(), 1u) << "the layout is a job";
  EXPECT_EQ(items(), (std::vector<std::string>{"one", "two", "three"})) << "the rows shown before";
  s.click(second);
  EXPECT_FALSE(s.form().focus) << "no editor opens on an old row's field";
  // Clicks, types and presses Enter as a user would. If the text were let through, it would land
  // in the data's second row, and "three" would be missing from the check after the layout.
  type_into(second, U"deux");
  EXPECT_TRUE(s.app->session.autosave_snapshots().empty()) << "the copy waits for the new pages";
  // Finishes the held layout. The next frames put the new pages in, after which the fields and the
  // data's rows agree again.
  held[0]();
  s.settle();
  ASSERT_FALSE(s.doc().relayout_owed);
  EXPECT_EQ(items(), (std::vector<std::string>{"two", "three"}));
  // The change made by the script is still waiting to be autosaved: the copy was put off, not
  // dropped.
  EXPECT_EQ(s.app->session.autosave_snapshots().size(), 1u);
  // The text goes in behind the "two" already there, so the result shows both that the right row
  // took it and that its old value was in the editor.
  type_into(row_at(0), U" deux");
  EXPECT_EQ(items(), (std::vector<std::string>{"two deux", "three"}))
      << "the value is the row's it shows";

  // Removes the first row again, now "two deux", so one row is left and a second layout is owed.
  folium_ui::script_console_of(*s.app).run_button(id, "drop", "");
  s.settle();
  ASSERT_TRUE(s.doc().relayout_owed);
  // The command stays in the queue while the layout is owed. Run at once, it would clear the
  // fields of the old rows and not the row that remains.
  s.app->run_command("form.clear");
  // A reset button's edit, left in the edit queue, waits the same way.
  s.view().queued_edit = folium_engine::Edit(folium_engine::Edit::ResetForm{});
  s.settle();
  EXPECT_FALSE(s.app->queued_commands.empty()) << "the clear waits for the new pages";
  EXPECT_TRUE(s.view().queued_edit);
  // The first job stays in the list after it ran, so the second layout is the one at index 1.
  ASSERT_EQ(held.size(), 2u);
  held[1]();
  s.settle();
  EXPECT_TRUE(s.app->queued_commands.empty());
  EXPECT_FALSE(s.view().queued_edit);
  // One row holding an empty value: the removal took "two deux" away and the clear emptied
  // "three".
  EXPECT_EQ(items(), std::vector<std::string>{""}) << "the row that is left is cleared";
}

// ---- Fields on the page surface ----

// A 300 x 300 page drawn one point a pixel at (100, 100): user (x, y) is screen
// (100 + x, 400 - y). The text field's widget spans user (50, 200)-(150, 250).
struct FieldPage : folium_ui::testing::ShownPages {
  loom_ui::gui::Harness h{{1000, 800}};
  folium_ui::canvas::DocView view;
  // Form filling's record of the tab, which the page's form step reaches through the routing.
  F::FormView form;
  // The route set up in the constructor points at these members, so they must outlive each painted
  // frame, and the object must not be copied or moved while it is used.
  std::vector<folium_forms::Field> fields;
  std::vector<folium_render::inspect::Annotation> annotations;
  folium_ui::comments::CommentPrefs prefs;
  std::optional<folium_ui::testing::Painted> painted;
  double now = 1;

  FieldPage()
      : ShownPages({folium_render::inspect::PageInfo::make("1", {0, 0, 300, 300}, {0, 0, 300, 300}, 0, 1)},
                   {{100, 100, 400, 400}}) {
    in.origin = {0, 0};
    in.content_size = {1000, 800};
    in.route.fields = &fields;
    in.route.annotations = &annotations;
    in.route.comment_prefs = &prefs;
    in.route.form_tools = &form;
    folium_forms::Field f;
    f.name = "name";
    f.kind = folium_forms::FieldKind::Text;
    folium_forms::Widget w;
    w.page = 0;
    w.rect = {50, 200, 150, 250};
    f.widgets.push_back(w);
    fields.push_back(f);
  }
  // Draws one frame 16 ms after the last and replaces what was painted, so a check on painted sees
  // the latest frame only.
  void run() {
    now += 0.016;
    in.now = now;
    folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
      painted = folium_ui::testing::painted_by(ui, [&] { folium_ui::canvas::page_surface(ui, in, view); });
    });
  }
  // The pointer arrives a frame before the press. The clock then jumps a second ahead, which keeps
  // a following click from being taken together with this one.
  void click(Vec2 p) {
    h.move(p);
    run();
    h.ctx().input().push({InputEvent::Kind::MouseButton, {}, 0, true});
    run();
    h.ctx().input().push({InputEvent::Kind::MouseButton, {}, 0, false});
    run();
    now += 1;
  }
  // The comment reaches 10 points beyond the field on all four sides, so a click anywhere on the
  // field is a click on the comment as well.
  void comment(std::string subtype) {
    folium_render::inspect::Annotation a;
    a.subtype = std::move(subtype);
    a.rect = {40, 190, 160, 260};
    annotations.push_back(a);
  }
};

TEST(FieldPage, TextMarkupLetsTheClickThroughAndOtherCommentsKeepIt) {
  for (const auto& [subtype, opens] :
       std::vector<std::pair<std::string, bool>>{{"Highlight", true}, {"Square", false}}) {
    FieldPage s;
    s.comment(subtype);
    s.run();
    // Screen (200, 175) is user (100, 225), the middle of the field and inside the comment. Which
    // of the two takes the click depends on the comment's kind alone.
    s.click({200, 175});
    EXPECT_EQ(s.form.focus.has_value(), opens) << subtype;
  }
}

TEST(FieldPage, APressNearTheSelectedSquaresCornerLeavesTheField) {
  FieldPage s;
  s.comment("Square");
  s.annotations[0].rect = {140, 100, 200, 240};  // its top-left corner lies on the field
  // Selecting the square gives it corner grips that also take presses a little outside its
  // rectangle, and so over the part of the field beside it.
  s.view.selected_comment = std::pair<std::uint64_t, std::uint64_t>{0, 0};
  s.run();
  // This is user (136, 244): inside the field, but 4 points left of and 4 above the comment's
  // corner at (140, 240). The grip has to win over the field here, or the square could not be
  // resized.
  s.click({236, 156});  // 6 pixels from the corner at (240, 160), outside the comment
  EXPECT_FALSE(s.form.focus);
  s.click({160, 175});  // well inside the field, away from the comment
  EXPECT_TRUE(s.form.focus);
}

TEST(FieldPage, HighlightingOutlinesRequiredFieldsInRed) {
  FieldPage s;
  s.view.highlight_fields = true;
  s.fields[0].flags = folium_forms::FF_REQUIRED;
  s.run();
  s.run();
  const loom_ui::gui::Color red{227, 34, 34, 255};
  ASSERT_TRUE(s.painted->has(red));
  // The outline's strokes lie on the field's edges, within a pixel either side.
  const auto r = s.painted->bounds_of(red);
  EXPECT_NEAR(r.x0, 150, 1.0);
  EXPECT_NEAR(r.x1, 250, 1.0);
  EXPECT_NEAR(r.y0, 150, 1.0);
  EXPECT_NEAR(r.y1, 200, 1.0);
  // Optional fields get the thin blue outline instead.
  s.fields[0].flags = 0;
  s.run();
  EXPECT_FALSE(s.painted->has(red));
  EXPECT_TRUE(s.painted->has({110, 142, 245, 255}));
}

TEST(FieldPage, AChangedValueIsPaintedUntilThePageIsDrawnAgain) {
  FieldPage s;
  s.fields[0].value = {"new"};
  // Listing the field as changed makes the page step paint its new value on a paper-coloured
  // patch, since the page picture below still shows the old one.
  s.view.render.changed_values.emplace_back("name", 0);
  s.run();
  const loom_ui::gui::Color paper{255, 255, 244, 255};
  ASSERT_TRUE(s.painted->has(paper));
  EXPECT_NEAR(s.painted->bounds_of(paper).x0, 150, 1.0);
  // An empty list stands for a page picture that already has the new value. The patch must go
  // then, or it would cover the real drawing.
  s.view.render.changed_values.clear();
  s.run();
  EXPECT_FALSE(s.painted->has(paper));
}

}  // namespace
