// The Shared Field Properties dialog without a window, over small real forms: the opener
// choosing it over the single-field dialog, the tabs and rows by kind, Mixed, the Font
// row, the drag boxes' ranges, ticks kept across tabs, No color read back by qpdf, and OK:
// one undo step for every field, nothing for a refused or vanished field, and the checks
// of the active document.

#include <gtest/gtest.h>

#include "../i18n_test_support.hpp"
#include "dialogs/dialog_screen.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/forms/prepare_app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/forms/bulk_fields.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "screen_names.hpp"

namespace bulk_dialog_tests {

using namespace screen_test_names;
namespace B = folium_ui::bulk_fields;

// The words of the problem the shared dialog shows, in English.
std::optional<std::string> problem_of(const std::optional<B::SharedPropsError>& problem) {
  // An absent problem stays absent through transform, so comparing the result with a string fails
  // the test instead of reading an empty optional.
  return problem.transform([](const B::SharedPropsError& e) { return e.message(); });
}

// A one-page form of these field dictionaries, each merged with its widget.
std::string form_of(const std::vector<std::string>& fields) {
  // write_pdf is given objects in number order: slot 0 is object 1, the catalog, slot 1 the page
  // tree and slot 2 the page. Slots 0 and 2 stay blank until the loop has gathered the references
  // they hold.
  std::vector<std::string> objects{"", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
  std::string refs;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Fields follow the three fixed objects, so field i is object 4 + i. The third field (i = 2)
    // is "6 0 R" with its bottom edge at 700 - 60 = 640; rows are 20 high and 30 apart, so no two
    // widgets overlap.
    refs += std::to_string(4 + i) + " 0 R ";
    const int y = 700 - static_cast<int>(i) * 30;
    // Printed, unless the dictionary gives its own annotation flags.
    const std::string flags = fields[i].find("/F ") == std::string::npos ? " /F 4" : "";
    // The search above includes the blank after /F, so /FT, /Ff and a font named /F9 don't count
    // as annotation flags.
    objects.push_back("<< " + fields[i] + " /Subtype /Widget" + flags + " /P 3 0 R /Rect [100 " +
                      std::to_string(y) + " 300 " + std::to_string(y + 20) + "] >>");
  }
  // One list of references serves both /Fields here and the page's /Annots below, because each
  // object is field and widget at once.
  objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs + "] /DA (/Helv 0 Tf 0 g) >> >>";
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + refs + "] >>";
  return folium_testing::write_pdf(objects);
}

// The red /BC border gives the "No color" test something to remove.
const std::string kText = "/FT /Tx /DA (/Helv 12 Tf 0 g) /MK << /BC [1 0 0] >>";
// 131072 is 1 << 17, the Combo flag of a choice field; without it /Ch would be a list box with
// other rows.
const std::string kCombo = "/FT /Ch /Ff 131072 /Opt [(a) (b)] /DA (/Helv 10 Tf 0 g)";

// Opens the form in a real app and drives the dialog through the widgets of the last frame. Code
// that changes the app directly, not through a click, calls settle() before it looks at the
// screen.
struct Rig : folium_ui::testing::DialogScreen {
  i18n_test::EnglishAfter english;
  folium_engine::DocId id{};

  explicit Rig(const std::vector<std::string>& fields) {
    app->prefs.language = "en";
    // The language is set before the document opens because the tests find widgets by their
    // English words. The id is kept so that save and undo still name this form when another
    // document is in front.
    id = DialogScreen::open(form_of(fields), "form.pdf");
  }
  // Ctrl+A's selection of every field on the page, then the properties of `name`.
  void open_all(const std::string& name = "a") {
    // The selection has to come first: open() picks the shared dialog only when `name` is one of
    // several selected fields, and otherwise the single-field one.
    folium_ui::prepare::select_all(*app, id);
    forms_of(*app).drafts().open(name, 0);
    settle();
  }
  // The dialog is tested for presence before its kind is read, as a successful OK or a Cancel
  // leaves none.
  bool shared_open() const {
    return app->dialog && app->dialog->kind == DialogId{"BulkFieldProps"};
  }
  std::vector<std::string> with_role(Role role) const {
    std::vector<std::string> out;
    for (const auto& n : last())
      if (n.role == role) out.push_back(n.label);
    return out;
  }
  // The rows' tick boxes of the open tab, in order ("No color" is no row).
  std::vector<std::string> rows() const {
    // The border and fill colour rows each carry an extra "No color" box; dropping it leaves one
    // label for each row, in screen order.
    std::vector<std::string> out;
    for (auto& l : with_role(Role::CheckBox))
      if (l != "No color") out.push_back(l);
    return out;
  }
  void tick(std::string_view row) { click(Role::CheckBox, row); }
  void choose(std::string_view box, std::string_view item) {
    // The list is opened first, since its entries are then clicked as menu items. A row's tick box
    // and its value box share one label, so the role tells them apart.
    click(Role::Button, box);
    click(Role::MenuItem, item);
  }
  std::string closed(std::string_view box) const { return node(Role::Button, box).value; }
  // The "Mixed" marker beside the row `row`.
  bool mixed_beside(std::string_view row) const {
    // Markers all read "Mixed", so the row is matched by height. With a tick box from 100 to 118,
    // a marker whose top lies between 92 and 118 belongs to it. The text "Mixed" inside the Font
    // box is a button's value, not a label, and doesn't count.
    const WidgetNode tick = node(Role::CheckBox, row);
    for (const auto& n : last())
      if (n.role == Role::Label && n.label == "Mixed" && n.bounds.y0 >= tick.bounds.y0 - 8 &&
          n.bounds.y0 <= tick.bounds.y1)
        return true;
    return false;
  }
  std::size_t undo_steps() const { return doc().editor->undo.size(); }
  const folium_forms::Field* field(std::string_view name) const {
    return folium_ui::forms_ui::find_field(*doc().fields, name);
  }
  std::string saved_json() const {
    folium_testing::TempDir dir;
    const auto path = dir / "saved.pdf";
    const bool saved = save(id, path);
    EXPECT_TRUE(saved);
    // An empty result would pass a check that a key is absent, but the expectation above has
    // failed the test by then.
    if (!saved) return {};
    // qpdf exits with 0 only when it has neither errors nor warnings. The file must be read before
    // the return, while the temporary directory still exists.
    EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", path.string()}).exit_code, 0);
    return folium_ui::testing::qpdf_json(path).out;
  }
};

TEST(BulkFieldsDialog, OpensForSeveralSelectedFieldsOnly) {
  Rig rig({"/T (a) " + kText, "/T (b) " + kText, "/T (c) " + kText});
  // Opened from the middle field to show that it needn't be the first: the draft still takes all
  // three names.
  rig.open_all("b");
  ASSERT_TRUE(rig.shared_open());
  ASSERT_TRUE(forms_of(*rig.app).drafts().shared);
  EXPECT_EQ(forms_of(*rig.app).drafts().shared->names.size(), 3u);
  EXPECT_TRUE(rig.shows("Shared Field Properties"));
  EXPECT_TRUE(rig.shows("3 fields selected"));
  // A field outside the selection opens its own dialog and drops the shared draft.
  folium_ui::prepare_view_of(*rig.app, rig.app->tabs[0]->view.doc).select(folium_ui::prepare::WidgetKey{"a", 0}, false);
  folium_ui::prepare_view_of(*rig.app, rig.app->tabs[0]->view.doc).select(folium_ui::prepare::WidgetKey{"b", 0}, true);
  // Passing true added "b" to the selection that false had started with "a", so "c" is the one
  // field outside it.
  forms_of(*rig.app).drafts().open("c", 0);
  rig.settle();
  EXPECT_EQ(rig.app->dialog->kind, DialogId{"FieldProps"});
  EXPECT_FALSE(forms_of(*rig.app).drafts().shared);
  // One selected field always has the single-field dialog.
  rig.app->dialog.reset();
  // With false, "a" replaces the earlier pair. Were "b" still selected, the next open would choose
  // the shared dialog again.
  folium_ui::prepare_view_of(*rig.app, rig.app->tabs[0]->view.doc).select(folium_ui::prepare::WidgetKey{"a", 0}, false);
  forms_of(*rig.app).drafts().open("a", 0);
  rig.settle();
  EXPECT_EQ(rig.app->dialog->kind, DialogId{"FieldProps"});
}

TEST(BulkFieldsDialog, TabsAndRowsFollowTheKinds) {
  struct Case {
    const char* what;
    std::vector<std::string> fields;
    std::vector<std::string> tabs, appearance, options;
    bool appearance_hint;
  };
  // Only rows that fit every selected field are offered. The text field loses its font rows beside
  // a check box, and with no common option the Options tab goes too. /Ff 49152 is 32768 (radio) +
  // 16384 (no toggle to off), which makes "c" a radio button.
  const std::vector<Case> cases{
      {"a text field and a check box",
       {"/T (a) " + kText, "/T (b) /FT /Btn"},
       {"General", "Appearance"},
       {"Border Color:", "Fill Color:", "Line Thickness:", "Line Style:"},
       {},
       false},
      {"check boxes and a radio button",
       {"/T (a) /FT /Btn", "/T (b) /FT /Btn", "/T (c) /FT /Btn /Ff 49152"},
       {"General", "Appearance", "Options"},
       {"Border Color:", "Fill Color:", "Line Thickness:", "Line Style:"},
       {"Button Style:"},
       false},
      {"combo boxes",
       {"/T (a) " + kCombo, "/T (b) " + kCombo},
       {"General", "Appearance", "Options"},
       {"Font Size:", "Font:", "Text Color:", "Border Color:", "Fill Color:", "Line Thickness:", "Line Style:"},
       {"Alignment:", "Sort items", "Commit selected value immediately", "Allow user to enter custom text"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.fields);
    rig.open_all();
    ASSERT_TRUE(rig.shared_open());
    EXPECT_EQ(rig.with_role(Role::Tab), c.tabs);
    EXPECT_EQ(rig.rows(), (std::vector<std::string>{"Tooltip:", "Read Only", "Required", "Locked"}));
    EXPECT_TRUE(rig.shows("To change locked fields, also set Locked to No."));
    rig.click(Role::Tab, "Appearance");
    EXPECT_EQ(rig.rows(), c.appearance);
    EXPECT_EQ(rig.shows("Font size 0 uses automatic sizing."), c.appearance_hint);
    // Without options there is no such tab to click; the list of tabs above has already confirmed
    // that.
    if (c.options.empty()) continue;
    rig.click(Role::Tab, "Options");
    EXPECT_EQ(rig.rows(), c.options);
    // None of these selections consists of text fields alone, so the hint about the character
    // limit must not appear.
    EXPECT_FALSE(rig.shows("Character limit 0 means no limit. A comb of characters needs a limit."));
  }
}

TEST(BulkFieldsDialog, MixedFontAndTicksAcrossTabs) {
  // Only "a" has a tooltip and Times, so these two rows differ, while Read Only is unset in all
  // three and therefore isn't mixed.
  Rig rig({"/T (a) /FT /Tx /TU (One) /DA (/TiRo 12 Tf 0 g)", "/T (b) /FT /Tx /DA (/Helv 12 Tf 0 g)",
           "/T (c) /FT /Tx /DA (/Helv 12 Tf 0 g)"});
  rig.open_all();
  EXPECT_TRUE(rig.mixed_beside("Tooltip:"));
  EXPECT_FALSE(rig.mixed_beside("Read Only"));
  rig.tick("Tooltip:");
  EXPECT_TRUE(rig.mixed_beside("Tooltip:"));  // the marker stays while ticked
  rig.click(Role::Tab, "Appearance");
  EXPECT_EQ(rig.closed("Font:"), "Mixed");
  EXPECT_TRUE(rig.mixed_beside("Font:"));
  rig.tick("Font:");
  EXPECT_EQ(rig.closed("Font:"), "Times Roman");  // the first field's
  rig.click(Role::Tab, "Options");
  rig.click(Role::Tab, "General");
  // Read after the tabs were changed twice: the ticks are held in the draft, not in the widgets of
  // the open tab.
  const B::Draft& d = *forms_of(*rig.app).drafts().shared;
  EXPECT_TRUE(d.tooltip.apply);
  EXPECT_TRUE(d.font.apply);
  EXPECT_FALSE(d.read_only.apply);
}

TEST(BulkFieldsDialog, CustomFontShownWhileUnticked) {
  // Both fields use the same resource, so the box can't say "Mixed"; it has to describe a font
  // that is none of its named ones.
  Rig rig({"/T (a) /FT /Tx /DA (/F9 12 Tf 0 g)", "/T (b) /FT /Tx /DA (/F9 12 Tf 0 g)"});
  rig.open_all();
  rig.click(Role::Tab, "Appearance");
  EXPECT_EQ(rig.closed("Font:"), "Custom font");
}

// Typed numbers: what is no number keeps the value; the rest is held in the range.
TEST(BulkFieldsDialog, DragBoxesStayInTheirRanges) {
  Rig rig({"/T (a) " + kText, "/T (b) " + kText});
  rig.open_all();
  // The lambdas below read through this reference, so each call sees the live draft as the typing
  // left it.
  const B::Draft& d = *forms_of(*rig.app).drafts().shared;
  struct Box {
    const char* tab;
    const char* label;
    std::function<double()> value;
    double hi;
  };
  const std::vector<Box> boxes{
      {"Appearance", "Font Size:", [&] { return d.font_size.value; }, 100},
      {"Appearance", "Line Thickness:", [&] { return d.border_width.value; }, 12},
      {"Options", "Character limit:", [&] { return static_cast<double>(d.max_len.value); }, 1000000},
  };
  for (const Box& b : boxes) {
    SCOPED_TRACE(b.label);
    rig.click(Role::Tab, b.tab);
    rig.tick(b.label);
    rig.act(Role::TextField, b.label, ActionKind::SetValue, "7");
    // 7 is neither end of a range, so a later 7 proves that bad input kept the value and didn't
    // reset or clamp it.
    EXPECT_EQ(b.value(), 7);
    // "nan" and "inf" are words that common number parsers accept, so they need refusing apart
    // from text such as "abc".
    for (const char* bad : {"nan", "inf", "-nan", "abc"}) {
      rig.act(Role::TextField, b.label, ActionKind::SetValue, bad);
      EXPECT_EQ(b.value(), 7) << bad;
    }
    rig.act(Role::TextField, b.label, ActionKind::SetValue, "1e9");
    // The character limit is a whole number, and nothing is expected of it for exponent notation;
    // the same amount in plain digits is checked for all three boxes next.
    if (std::string_view(b.label) != "Character limit:") {
      EXPECT_EQ(b.value(), b.hi);
    }
    rig.act(Role::TextField, b.label, ActionKind::SetValue, "1000000000");
    EXPECT_EQ(b.value(), b.hi);
    rig.act(Role::TextField, b.label, ActionKind::SetValue, "-5");
    EXPECT_EQ(b.value(), 0);
  }
}

TEST(BulkFieldsDialog, NoBorderColorRemovesItFromEveryField) {
  Rig rig({"/T (a) " + kText, "/T (b) " + kText, "/T (c) " + kText});
  rig.open_all();
  rig.click(Role::Tab, "Appearance");
  rig.tick("Border Color:");
  // The first "No color" is the Border Color row's.
  rig.click(Role::CheckBox, "No color");
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_FALSE(forms_of(*rig.app).drafts().shared);
  EXPECT_EQ(rig.undo_steps(), 1u);
  const std::string json = rig.saved_json();
  EXPECT_EQ(json.find("\"/BC\""), std::string::npos) << json.substr(0, 2000);
  ASSERT_TRUE(rig.app->session.undo(rig.id));
  // Finding the key after a single undo shows that all borders came back together, and that its
  // absence before wasn't due to a search that could never match.
  EXPECT_NE(rig.saved_json().find("\"/BC\""), std::string::npos);
}

TEST(BulkFieldsDialog, OkChangesEveryFieldAsOneUndoStep) {
  Rig rig({"/T (a) " + kText, "/T (b) " + kText, "/T (c) " + kText});
  rig.open_all();
  // Nothing ticked: the dialog closes without a change.
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_EQ(rig.undo_steps(), 0u);

  rig.open_all();
  rig.tick("Tooltip:");
  rig.act(Role::TextField, "Tooltip:", ActionKind::SetValue, "Shared tip");
  rig.tick("Read Only");
  rig.choose("Read Only", "Yes");
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.app->dialog);
  ASSERT_EQ(rig.undo_steps(), 1u);
  for (const char* n : {"a", "b", "c"}) {
    ASSERT_TRUE(rig.field(n));
    EXPECT_EQ(rig.field(n)->tooltip, "Shared tip");
    EXPECT_EQ(rig.field(n)->flags & 1u, 1u);
  }
  ASSERT_TRUE(rig.app->session.undo(rig.id));
  for (const char* n : {"a", "b", "c"}) {
    // Undo must bring back a missing tooltip, not an empty one, hence the check for no value.
    EXPECT_FALSE(rig.field(n)->tooltip.has_value());
    EXPECT_EQ(rig.field(n)->flags & 1u, 0u);
  }
}

TEST(BulkFieldsDialog, ARefusedOrVanishedFieldChangesNothing) {
  // "b" is locked: Read Only without Locked No is refused there, so nowhere.
  Rig rig({"/T (a) " + kText, "/T (b) " + kText + " /F 132", "/T (c) " + kText});
  // /F 132 is 4 (Print) + 128 (Locked). As "b" gives its own flags, form_of adds no second /F.
  rig.open_all();
  rig.tick("Read Only");
  rig.choose("Read Only", "Yes");
  rig.click(Role::Button, "OK");
  ASSERT_TRUE(rig.shared_open());
  ASSERT_TRUE(forms_of(*rig.app).drafts().shared->problem);
  EXPECT_NE(forms_of(*rig.app).drafts().shared->problem->message().find("b is locked: unlock it first"), std::string::npos);
  EXPECT_TRUE(rig.shows(forms_of(*rig.app).drafts().shared->problem->message()));
  EXPECT_EQ(rig.undo_steps(), 0u);
  // "a" could have been changed by itself and comes before "b"; its clear flag shows that edits
  // aren't applied one by one until one fails.
  EXPECT_EQ(rig.field("a")->flags & 1u, 0u);

  // A field deleted meanwhile.
  ASSERT_TRUE(rig.app->session.apply(rig.id, folium_engine::Edit{folium_engine::Edit::DeleteField{"c"}}));
  // The dialog stayed open with its ticks, so OK simply tries again. "b" is still locked, yet the
  // message names "c": missing fields are noticed before the lock is.
  rig.click(Role::Button, "OK");
  ASSERT_TRUE(rig.shared_open());
  EXPECT_EQ(problem_of(forms_of(*rig.app).drafts().shared->problem), "The field c no longer exists.");
  EXPECT_TRUE(rig.shows("The field c no longer exists."));
  EXPECT_EQ(rig.undo_steps(), 1u);  // the deletion only
  EXPECT_EQ(rig.field("a")->flags & 1u, 0u);
  rig.click(Role::Button, "Cancel");
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_FALSE(forms_of(*rig.app).drafts().shared);
}

TEST(BulkFieldsDialog, OkChecksTheDocument) {
  Rig rig({"/T (a) " + kText, "/T (b) " + kText});
  rig.open_all();
  rig.tick("Read Only");
  rig.choose("Read Only", "Yes");
  // Another document in front.
  const auto other = rig.open(form_of({"/T (x) " + kText}), "other.pdf");
  (void)other;
  // OK compares the draft's document with the one in front. On a mismatch the draft and its ticks
  // are kept, and the reason is shown in the dialog.
  rig.click(Role::Button, "OK");
  ASSERT_TRUE(rig.shared_open());
  EXPECT_EQ(problem_of(forms_of(*rig.app).drafts().shared->problem), "The document changed while you were editing field properties.");
  EXPECT_TRUE(rig.shows("The document changed while you were editing field properties."));
  // No draft: the dialog closes.
  forms_of(*rig.app).drafts().shared.reset();
  // No button is pressed here: drawing the dialog without a draft is enough to close it.
  rig.settle();
  EXPECT_FALSE(rig.app->dialog);
}

TEST(BulkFieldsDialog, TheDocumentGoneMeanwhile) {
  Rig rig({"/T (a) " + kText, "/T (b) " + kText});
  rig.open_all();
  ASSERT_TRUE(rig.shared_open());
  rig.tick("Required");
  rig.choose("Required", "Yes");
  // The tab stays while the session has let its document go.
  rig.app->session.close(rig.id);
  rig.click(Role::Button, "OK");
  ASSERT_TRUE(rig.shared_open());
  EXPECT_EQ(problem_of(forms_of(*rig.app).drafts().shared->problem), "The document is no longer open.");
  // Asked again, the shared dialog is refused with the same words.
  rig.app->dialog.reset();
  forms_of(*rig.app).drafts().shared.reset();
  // The selection outlives the closed document, so this takes the shared path again. With no draft
  // to hold the problem, the words go to the app's notice.
  forms_of(*rig.app).drafts().open("a", 0);
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_EQ(rig.app->notice.text, "The document is no longer open.");
}

}  // namespace bulk_dialog_tests
