// The field properties dialog without a window, over a real form: the opener's draft, the
// title and tabs by kind, OK untouched, a rename with Required by Enter in Name (the edit,
// the new selection), a blank name refused by the edit, the locked banner, Auto font
// size, the thickness shown, rotation, comb, a list's "(none)" default, the Special
// format list, an Add refused, Escape, a dialog without a draft, and OK after the active
// tab changed or the document closed.

#include <gtest/gtest.h>

#include "../i18n_test_support.hpp"
#include "dialogs/dialog_screen.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include <tuple>
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/forms/field_props.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "screen_names.hpp"

namespace field_props_tests {

using namespace folium_ui;
using namespace screen_test_names;
namespace P = folium_ui::prepare;

// 4 a text field "order.name" (Helv 12, a 1.5-point border), 5 a push button, 6 a
// dropdown, 7 a locked text field, 8 a list box whose default is "b", 9 a text field
// with an arbitrary mask.
std::string form_pdf() {
  // The doubled backslashes leave \( and \) in the PDF, where a literal string reads them as plain
  // parentheses of the script.
  const std::string mask = "AFSpecial_KeystrokeEx\\(\"999-999\"\\);";
  // The strings are the objects in order, numbered from 1, and the references between them count
  // on that: an object put in the middle would shift the later ones. The field "name" is a kid of
  // object 10, "order", so its full name is "order.name", and /Fields lists 10 instead of 4. The
  // flags /F 132 are 128 (locked) plus 4 (print).
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] "
       "/DA (/Helv 0 Tf 0 g) >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R "
       "9 0 R] >>",
       "<< /T (name) /Parent 10 0 R /FT /Tx /DA (/Helv 12 Tf 0 g) /Subtype /Widget /F 4 "
       "/Rect [100 700 300 720] /MK << /BC [0 0 0] >> /BS << /W 1.5 >> >>",
       "<< /T (go) /FT /Btn /Ff 65536 /Subtype /Widget /F 4 /Rect [100 650 172 672] >>",
       "<< /T (pick) /FT /Ch /Ff 131072 /Opt [(a) (b)] /Subtype /Widget /F 4 /Rect [100 600 244 622] >>",
       "<< /T (fixed) /FT /Tx /Subtype /Widget /F 132 /Rect [100 550 244 572] >>",
       "<< /T (lst) /FT /Ch /Opt [(a) (b)] /DV (b) /Subtype /Widget /F 4 /Rect [300 500 444 554] >>",
       "<< /T (zip) /FT /Tx /Subtype /Widget /F 4 /Rect [300 450 444 472] "
       "/AA << /K << /S /JavaScript /JS (" + mask + ") >> >> >>",
       "<< /T (order) /Kids [4 0 R] >>"});
}

// A running app with the test form open. The helpers work on the field dialog as a user would,
// through labels and keys, while the tests read the draft behind it from the forms family.
struct Rig : folium_ui::testing::DialogScreen {
  i18n_test::EnglishAfter english;
  folium_engine::DocId id{};

  Rig() {
    // The tests find controls by their English labels, so the language is set before anything is
    // opened.
    app->prefs.language = "en";
    // The base class must be named here, because Rig's own open(), which takes a field name, hides
    // it.
    id = DialogScreen::open(form_pdf(), "form.pdf");
  }
  // Asks the opener for the field's first widget and then lets the screen settle, so the dialog
  // can be read at once. For an unknown name no dialog appears.
  void open(const std::string& name) {
    forms_of(*app).drafts().open(name, 0);
    settle();
  }
  bool open_now() const { return app->dialog && app->dialog->kind == DialogId{"FieldProps"}; }
  // The tab labels in the order of the last drawn frame, so a change has to be drawn before it
  // shows here.
  std::vector<std::string> tabs() const {
    std::vector<std::string> out;
    for (const auto& n : last())
      if (n.role == Role::Tab) out.push_back(n.label);
    return out;
  }
  // Tests compare this count before and after OK to tell whether an edit reached the document.
  std::size_t undo_steps() const { return doc().editor->undo.size(); }
  // Looks a field up by its full name, null when there is none. The tests fetch it again after an
  // edit instead of keeping an older pointer.
  const folium_forms::Field* field(std::string_view name) const {
    return folium_ui::forms_ui::find_field(*doc().fields, name);
  }
  // Sends a press and a release of the same key, then draws two frames, so callers can look at the
  // result right away.
  void key(loom_ui::gui::Key k) {
    h.ctx().input().push({InputEvent::Kind::Key, {}, 0, true, {}, k, 0});
    h.ctx().input().push({InputEvent::Kind::Key, {}, 0, false, {}, k, 0});
    draw();
    draw();
  }
  // The first click opens the drop-down's menu, which has to be there before its item can be
  // clicked.
  void choose(std::string_view box, std::string_view item) {
    click(Role::Button, box);
    click(Role::MenuItem, item);
  }
};

TEST(FieldPropsDialog, TheOpenerCompletesTheDraftForOneField) {
  Rig rig;
  rig.open("order.name");
  ASSERT_TRUE(rig.open_now());
  ASSERT_TRUE(forms_of(*rig.app).drafts().field);
  const P::FieldDraft& d = *forms_of(*rig.app).drafts().field;
  EXPECT_EQ(d.partial_name, "name");
  ASSERT_TRUE(d.look);
  // The look comes from the widget itself: 1.5 is the /W of its border style.
  EXPECT_EQ(d.look->border_width, 1.5);
  // The other fields by full name, in document order. Neither the field being edited nor its
  // parent "order" is among them.
  EXPECT_EQ(d.other_names, (std::vector<std::string>{"go", "pick", "fixed", "lst", "zip"}));
  EXPECT_EQ(d.doc, rig.id);
  // Draft and snapshot agree: nothing to send.
  EXPECT_FALSE(d.props());
  EXPECT_TRUE(rig.shows("Text Field Properties"));
  // A field the document does not have opens nothing.
  rig.app->dialog.reset();
  // Both the dialog and the draft are cleared first, so that nothing left over from the first
  // opening can pass for a result of the second.
  forms_of(*rig.app).drafts().field.reset();
  rig.open("nobody");
  EXPECT_FALSE(rig.open_now());
}

TEST(FieldPropsDialog, TitleAndTabsFollowTheKind) {
  struct Case {
    const char* field;
    const char* title;
    std::vector<std::string> tabs;
  };
  // A list box has Options but no Format, Validate or Calculate, while a dropdown has all three.
  const std::vector<Case> cases = {
      {"go", "Button Properties", {"General", "Appearance", "Position", "Actions"}},
      {"pick", "Dropdown Properties",
       {"General", "Appearance", "Position", "Options", "Format", "Validate", "Calculate", "Actions"}},
      {"lst", "List Box Properties", {"General", "Appearance", "Position", "Options", "Actions"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Each case gets its own app, so no dialog or draft carries over from the previous field.
    Rig rig;
    rig.open(c.field);
    EXPECT_TRUE(rig.shows(c.title));
    EXPECT_EQ(rig.tabs(), c.tabs);
    // The tab bar keeps within the dialog's 600 points, wrapping when it must.
    const auto general = rig.node(Role::Tab, "General");
    // Each tab's right edge is measured from the left edge of "General", the first tab. A bar that
    // ran on in one line past 600 points would fail here.
    for (const auto& n : rig.last())
      if (n.role == Role::Tab) {
        EXPECT_LE(n.bounds.x1 - general.bounds.x0, 600) << n.label;
      }
  }
}

TEST(FieldPropsDialog, OkUntouchedSendsNothingAndEscapeCloses) {
  Rig rig;
  rig.open("order.name");
  const std::size_t before = rig.undo_steps();
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.open_now());
  EXPECT_EQ(rig.undo_steps(), before);
  rig.open("order.name");
  // The draft now differs from its snapshot, so the unchanged undo count below shows that Escape
  // drops the change rather than sending it.
  rig.click(Role::CheckBox, "Required");
  rig.key(loom_ui::gui::Key::Escape);
  EXPECT_FALSE(rig.open_now());
  EXPECT_EQ(rig.undo_steps(), before);
  // Without a draft the dialog closes at once.
  forms_of(*rig.app).drafts().field.reset();
  // The dialog is put up by hand, past the opener, with no draft behind it. It has nothing to show
  // and must close by itself while the screen settles.
  rig.app->dialog = Dialog{"FieldProps"};
  rig.settle();
  EXPECT_FALSE(rig.open_now());
}

TEST(FieldPropsDialog, RequiredAndARenameByEnterInName) {
  Rig rig;
  rig.open("order.name");
  rig.click(Role::CheckBox, "Required");
  EXPECT_TRUE(rig.node(Role::CheckBox, "Required").flags.toggled);
  // The blanks are trimmed when the edit is made, so the field ends up as "client", not "  client
  // ".
  rig.act(Role::TextField, "Name:", ActionKind::SetValue, "  client ");
  // Enter goes to the control that has the focus, and setting the value alone is not relied on to
  // give it.
  rig.act(Role::TextField, "Name:", ActionKind::Focus);
  rig.key(loom_ui::gui::Key::Enter);
  EXPECT_FALSE(rig.open_now());
  // The dialog edits just the last part of the name. The parent stays, so "order.name" becomes
  // "order.client".
  const auto* f = rig.field("order.client");
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->flags & folium_forms::FF_REQUIRED, 0u);
  EXPECT_EQ(rig.field("order.name"), nullptr);
  // The selection is kept by field name, so it has to move to the new name. Left at "order.name"
  // it would point at a field that no longer exists.
  EXPECT_EQ(folium_ui::prepare_view_of(*rig.app, rig.app->tabs[0]->view.doc).primary, (P::WidgetKey{"order.client", 0}));
  EXPECT_EQ(rig.doc().editor->undo.back().label.text(), "Change field properties");
}

TEST(FieldPropsDialog, ABlankNameIsRefusedByTheEdit) {
  Rig rig;
  rig.open("order.name");
  const std::size_t before = rig.undo_steps();
  rig.act(Role::TextField, "Name:", ActionKind::SetValue, "   ");
  rig.click(Role::Button, "OK");
  // The dialog closes although the name is refused. The draft sends the empty name on, the edit
  // turns it down, and the user learns of it from the notice.
  EXPECT_FALSE(rig.open_now());
  EXPECT_EQ(rig.undo_steps(), before);
  ASSERT_TRUE(rig.app->notice.text);
  // A search instead of an equality check, as the notice may have other words around the reason.
  EXPECT_NE(rig.app->notice.text->find("field names can't be empty or contain a period"),
            std::string::npos)
      << *rig.app->notice.text;
  EXPECT_NE(rig.field("order.name"), nullptr);
}

TEST(FieldPropsDialog, ALockedFieldIsDisabledUntilUnlocked) {
  Rig rig;
  rig.open("fixed");
  EXPECT_TRUE(rig.shows("This field is locked. Unlock it to change its properties."));
  EXPECT_TRUE(rig.node(Role::TextField, "Name:").flags.disabled);
  // The box changes the draft alone, and the other controls follow it at once. The document's
  // field stays locked until OK sends the unlocking together with the new name.
  rig.click(Role::CheckBox, "Locked");
  EXPECT_FALSE(rig.shows("This field is locked. Unlock it to change its properties."));
  EXPECT_FALSE(rig.node(Role::TextField, "Name:").flags.disabled);
  rig.act(Role::TextField, "Name:", ActionKind::SetValue, "open");
  rig.click(Role::Button, "OK");
  const auto* f = rig.field("open");
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->locked());
}

TEST(FieldPropsDialog, AppearanceAutoSizeAndThickness) {
  Rig rig;
  rig.open("order.name");
  rig.click(Role::Tab, "Appearance");
  // The stored width is 1.5, which is not one of the listed widths, and it is shown under the
  // nearest label, "Medium".
  EXPECT_EQ(rig.node(Role::Button, "Line Thickness:").value, "Medium");
  EXPECT_EQ(rig.node(Role::TextField, "Font Size:").value, "12");
  // Auto is stored as font size 0, and the size box is disabled meanwhile. Unchecking it gives 12
  // again, the size the field was opened with.
  rig.click(Role::CheckBox, "Auto");
  EXPECT_EQ(forms_of(*rig.app).drafts().field->font_size, 0);
  EXPECT_TRUE(rig.node(Role::TextField, "Font Size:").flags.disabled);
  rig.click(Role::CheckBox, "Auto");
  EXPECT_EQ(forms_of(*rig.app).drafts().field->font_size, 12);
  // Choosing "Thick" stores a width of 3, although wider borders carry the same label.
  rig.choose("Line Thickness:", "Thick");
  EXPECT_EQ(forms_of(*rig.app).drafts().field->look->border_width, 3);
  // No color on the border removes it; unchecked it comes back black.
  rig.click(Role::CheckBox, "No color");
  EXPECT_FALSE(forms_of(*rig.app).drafts().field->look->border);
  rig.click(Role::CheckBox, "No color");
  EXPECT_EQ(forms_of(*rig.app).drafts().field->look->border, (folium_forms::author::Colour{0, 0, 0}));
}

TEST(FieldPropsDialog, PositionRotationTurnsTheRectangle) {
  Rig rig;
  rig.open("order.name");
  rig.click(Role::Tab, "Position");
  // Width is worked out from the two corners of /Rect: 300 - 100 = 200.
  EXPECT_EQ(rig.node(Role::TextField, "Width:").value, "200");
  rig.choose("Rotation:", "90\u00b0");
  const auto& d = *forms_of(*rig.app).drafts().field;
  EXPECT_EQ(d.rotation, 90);
  // The box from (100, 700) to (300, 720) turns about its centre, (200, 710). The new size is 20
  // by 200, so the left edge is 200 - 10 = 190 and the bottom is 710 - 100 = 610.
  EXPECT_EQ(d.position, (std::array<double, 4>{190, 610, 20, 200}));
  rig.act(Role::TextField, "Left:", ActionKind::SetValue, "150.5");
  EXPECT_EQ(forms_of(*rig.app).drafts().field->position[0], 150.5);
}

TEST(FieldPropsDialog, OptionsCombAndTheListDefault) {
  Rig rig;
  rig.open("order.name");
  rig.click(Role::Tab, "Options");
  // The field has no flags, yet both boxes are checked: their bits switch the feature off, so a
  // clear bit shows as checked.
  EXPECT_TRUE(rig.node(Role::CheckBox, "Scroll long text").flags.toggled);
  EXPECT_TRUE(rig.node(Role::CheckBox, "Check spelling").flags.toggled);
  // The field had no limit, and a comb needs one to know its number of cells, so checking the box
  // also sets a limit of 10.
  rig.click(Role::CheckBox, "Comb of");
  const auto& d = *forms_of(*rig.app).drafts().field;
  EXPECT_TRUE(d.has_limit);
  EXPECT_EQ(d.max_len, 10u);
  EXPECT_NE(d.flags & folium_forms::FF_COMB, 0u);

  Rig list;
  list.open("lst");
  list.click(Role::Tab, "Options");
  EXPECT_EQ(list.node(Role::Button, "Default:").value, "b");
  // "(none)" is a menu entry, not an option of the list. It empties the default instead of storing
  // its own label.
  list.choose("Default:", "(none)");
  EXPECT_EQ(forms_of(*list.app).drafts().field->default_value, "");
  list.act(Role::TextField, "Item:", ActionKind::SetValue, "  c ");
  list.click(Role::Button, "Add");
  EXPECT_EQ(forms_of(*list.app).drafts().field->options, (std::vector<std::string>{"a", "b", "c"}));
  list.click(Role::Button, "Up");  // the first Up is the second row's
  // "b" moves above "a", and the item just added stays last.
  EXPECT_EQ(forms_of(*list.app).drafts().field->options, (std::vector<std::string>{"b", "a", "c"}));
}

TEST(FieldPropsDialog, FormatSpecialAndActionsRefusal) {
  Rig rig;
  rig.open("zip");
  // The mask was read out of the field's keystroke script, so opening turns a known script call
  // into a format that the tab can edit.
  ASSERT_TRUE(std::holds_alternative<folium_forms::af::Format::Mask>(forms_of(*rig.app).drafts().field->format.kind));
  rig.click(Role::Tab, "Format");
  EXPECT_EQ(rig.node(Role::Button, "Select format category:").value, "Special");
  EXPECT_EQ(rig.node(Role::Button, "Special").value, "Arbitrary Mask");
  EXPECT_EQ(rig.node(Role::TextField, "Mask:").value, "999-999");
  // Here "Special" is the label of the second drop-down. In the first one the same word is the
  // chosen value, so the two calls below work on different controls.
  rig.choose("Special", "Zip Code");
  EXPECT_EQ(forms_of(*rig.app).drafts().field->format, (folium_forms::af::Format{folium_forms::af::Format::Special{0}}));
  // A newly chosen date category starts with "mm/dd/yyyy", which gives the two-digit day in the
  // example.
  rig.choose("Select format category:", "Date");
  EXPECT_TRUE(rig.shows("Example: 10/01/2026"));

  rig.click(Role::Tab, "Actions");
  EXPECT_TRUE(rig.shows("No actions"));
  rig.choose("Select Action:", "Open a web link");
  // The value is still empty, so the Add is refused, and the reason is shown in the dialog while
  // the list stays empty.
  rig.click(Role::Button, "Add");
  EXPECT_TRUE(rig.shows("Enter a URL"));
  rig.act(Role::TextField, "Value:", ActionKind::SetValue, "https://example.com");
  rig.click(Role::Button, "Add");
  EXPECT_FALSE(rig.shows("No actions"));
  EXPECT_EQ(forms_of(*rig.app).drafts().field->field_actions.size(), 1u);
  // Stored, never opened while editing.
  EXPECT_FALSE(rig.app->dialog_host.last_url);
}

TEST(FieldPropsDialog, OkAfterTheTabChangedOrTheDocumentClosedSendsNothing) {
  Rig rig;
  rig.open("order.name");
  // The draft is changed directly, so there is an edit that OK would send. An untouched draft
  // makes none, and the test would pass without checking the document at all.
  forms_of(*rig.app).drafts().field->required = true;
  const std::size_t before = rig.undo_steps();
  // Another tab became the active one.
  (void)rig.DialogScreen::open(form_pdf(), "other.pdf");
  rig.settle();
  // The dialog stays up over the new tab, so OK itself has to notice that the active document is
  // not the one the draft was made for.
  ASSERT_TRUE(rig.open_now());
  rig.click(Role::Button, "OK");
  EXPECT_EQ(rig.app->notice.text,
            std::optional<std::string>("The document changed while you were editing field properties."));
  EXPECT_EQ(rig.undo_steps(), before);
  // The second document has a field of the same name, so an edit sent to the active tab would have
  // found its target and shown up here.
  EXPECT_TRUE(rig.app->session.get(rig.app->tabs[1]->view.doc)->editor->undo.empty());

  // The document the dialog opened on is no longer open.
  Rig gone;
  gone.open("order.name");
  forms_of(*gone.app).drafts().field->required = true;
  // An id that belongs to no open document takes the place of closing the tab while the dialog is
  // up.
  forms_of(*gone.app).drafts().field->doc = folium_engine::DocId{9999};
  gone.click(Role::Button, "OK");
  EXPECT_EQ(gone.app->notice.text, std::optional<std::string>("The document is no longer open."));
  EXPECT_TRUE(gone.doc().editor->undo.empty());
}

TEST(FieldPropsDialog, ValidateAndCalculateThroughTheirControls) {
  Rig rig;
  rig.open("order.name");
  rig.click(Role::Tab, "Validate");
  rig.click(Role::CheckBox, "Field value is in range:");
  EXPECT_EQ(forms_of(*rig.app).drafts().field->validate.range, (folium_forms::af::Validate::Range{0.0, 100.0}));
  EXPECT_EQ(rig.node(Role::TextField, "To:").value, "100");
  // "To:" labels both a check box and a text box, told apart by their role. Clearing the check box
  // removes the upper end, leaving "at least 0", and disables the text box.
  rig.click(Role::CheckBox, "To:");
  EXPECT_EQ(forms_of(*rig.app).drafts().field->validate.range, (folium_forms::af::Validate::Range{0.0, std::nullopt}));
  EXPECT_TRUE(rig.node(Role::TextField, "To:").flags.disabled);

  rig.click(Role::Tab, "Calculate");
  rig.click(Role::CheckBox, "Value is the");
  // "lst" is checked, "go" is checked, then "lst" is unchecked and checked again, which leaves it
  // once, behind "go".
  rig.click(Role::CheckBox, "lst");
  rig.click(Role::CheckBox, "go");
  rig.click(Role::CheckBox, "lst");
  rig.click(Role::CheckBox, "lst");
  // This points into the draft's variant and holds just while the mode is Simple. The lines after
  // the next choice fetch the value anew.
  const auto* simple = std::get_if<folium_forms::af::Calculate::Simple>(&forms_of(*rig.app).drafts().field->calculate.kind);
  ASSERT_NE(simple, nullptr);
  EXPECT_EQ(simple->fields, (std::vector<std::string>{"go", "lst"}));
  rig.choose("Value is the", "average");
  EXPECT_EQ(std::get<folium_forms::af::Calculate::Simple>(forms_of(*rig.app).drafts().field->calculate.kind).op,
            folium_forms::af::Calculate::Op::Avg);
  // Choosing another mode replaces the whole calculation: the checked fields and the average are
  // gone, and an empty notation takes their place.
  rig.click(Role::CheckBox, "Simplified field notation:");
  EXPECT_EQ(forms_of(*rig.app).drafts().field->calculate,
            (folium_forms::af::Calculate{folium_forms::af::Calculate::Notation{}}));
}

TEST(FieldPropsDialog, TabTypesATabInTheScript) {
  Rig rig;
  rig.open("order.name");
  rig.click(Role::Tab, "Actions");
  // The script box has the focus after typing, so Tab puts a tab character into the text instead
  // of moving to the next control. Had the focus moved, the "b" would be missing from the draft.
  rig.type_into("JavaScript", "a");
  rig.key(loom_ui::gui::Key::Tab);
  rig.type("b");
  rig.draw();
  rig.draw();
  EXPECT_EQ(forms_of(*rig.app).drafts().field->action.text, "a\tb");
}

TEST(FieldPropsDialog, TheCommandOpensTheSelectedFieldAndSeveralFieldsAreLeftToTheSharedDialog) {
  Rig rig;
  // The false replaces the selection with this one widget; the true further down adds "lst" to it,
  // which makes two.
  folium_ui::prepare_view_of(*rig.app, rig.app->tabs[0]->view.doc).select({"pick", 0}, false);
  rig.command("form.field.properties");
  ASSERT_TRUE(rig.open_now());
  EXPECT_EQ(forms_of(*rig.app).drafts().field->full_name, "pick");
  rig.click(Role::Button, "Cancel");
  EXPECT_FALSE(rig.open_now());
  // Two fields selected: not the one-field dialog.
  forms_of(*rig.app).drafts().field.reset();
  folium_ui::prepare_view_of(*rig.app, rig.app->tabs[0]->view.doc).select({"lst", 0}, true);
  rig.command("form.field.properties");
  EXPECT_FALSE(forms_of(*rig.app).drafts().field);
  EXPECT_FALSE(rig.open_now());
}

}  // namespace field_props_tests
