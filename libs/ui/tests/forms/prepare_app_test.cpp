// Preparing a form in the whole application without a display: the commands that enter
// the mode and arm a field tool, Ctrl+A, Escape and Delete on the selected fields, undo
// keeping the selection to fields that exist, a text box keeping its keys, a protected
// document keeping its fields, and the Duplicate Field dialog's pages.

#include <gtest/gtest.h>

#include "chrome/app_window.hpp"
#include "dialogs/dialog_screen.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/app/modes.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/forms/duplicate_field.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "screen_names.hpp"

namespace prepare_app_tests {

using namespace folium_ui;
using folium_ui::prepare::WidgetKey;
using namespace screen_test_names;

// Three pages; a text field Name on the first, nothing on the others.
std::string form_pdf() {
  // The objects are numbered from 1 in the order listed, and the references rely on it: the
  // catalog is 1, the page tree 2, the pages 3 to 5 and the field 6. Inserting or reordering an
  // entry means renumbering every reference after it.
  return folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /T (Name) /FT /Tx /V (Ann) /Type /Annot /Subtype /Widget /P 3 0 R "
      "/Rect [100 600 244 622] >>",
  });
}

// Drives the whole window as a user would: a test opens bytes, runs commands or presses keys, lets
// some frames pass and then reads the selection and the document back through the accessors below.
struct PrepareApp : folium_ui::testing::AppWindow {
  // A failed ASSERT_TRUE in here leaves only this helper, not the calling test, so a test whose
  // document did not open still runs on.
  void open(const std::string& bytes) {
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("form.pdf", std::nullopt,
                                                   folium_testing::bytes_of(bytes), true));
    folium_ui::icons::install_decoder(h.ctx());
    settle();
  }
  // Draws three frames, so that a command or key given beforehand has gone through drawing before
  // a test reads the result.
  void settle() {
    for (int i = 0; i < 3; ++i) draw();
  }
  void press(loom_ui::gui::Key key, unsigned mods = 0) {
    h.key(key, mods);
    settle();
  }
  // Needs an open document, since it takes the first tab without checking that there is one.
  folium_ui::canvas::DocView& view() { return app->tabs[0]->view; }
  // Preparing the form's record of the tab.
  folium_ui::prepare::PrepareView& preparing() {
    // Looked up afresh on each call by the document of the first tab, so a test reads the current
    // record and not an earlier copy.
    return folium_ui::prepare_view_of(*app, view().doc);
  }
  const folium_engine::Document& doc() { return *app->session.get(view().doc); }
  // A document without a field list counts as zero fields, the same as one whose list is empty.
  std::size_t field_count() { return doc().fields ? doc().fields->size() : 0; }
};

TEST_F(PrepareApp, TheCommandsEnterTheModeAndArmATool) {
  open(form_pdf());
  ASSERT_TRUE(app->execute("form.prepare"));
  settle();
  EXPECT_EQ(dock_of(*app).state().left_panel.text(), folium_ui::LeftPanel{folium_ui::LeftPanel::Tool{"form"}}.text());
  EXPECT_EQ(dock_of(*app).state().right, RightPanel{RightPanel::Fields});
  EXPECT_TRUE(app->is_preparing());
  ASSERT_TRUE(app->execute("form.add.text"));
  EXPECT_TRUE(tools_of(*app).quick_tool.is(folium_ui::canvas::QuickTool::Kind::Field));
  EXPECT_EQ(app->notice.text, "Click on the page to add a text field, or drag to set its size");
  EXPECT_TRUE(app->is_preparing());
}

TEST_F(PrepareApp, CtrlAEscapeAndDeleteActOnTheSelectedFields) {
  open(form_pdf());
  ASSERT_TRUE(app->execute("form.prepare"));
  settle();
  press(loom_ui::gui::Key::A, folium_ui::testing::kCtrl);
  EXPECT_EQ(preparing().primary, (WidgetKey{"Name", 0})) << "Ctrl+A selects the page's fields";
  press(loom_ui::gui::Key::Escape);
  EXPECT_FALSE(preparing().primary) << "Escape clears the selection";
  EXPECT_EQ(field_count(), 1u);

  // Delete takes the selected field as one step; undone, the field is back unselected.
  press(loom_ui::gui::Key::A, folium_ui::testing::kCtrl);
  press(loom_ui::gui::Key::Delete);
  EXPECT_EQ(field_count(), 0u);
  ASSERT_TRUE(doc().editor);
  // One entry in the undo list means that a single undo brings the field back.
  EXPECT_EQ(doc().editor->undo.size(), 1u);
  ASSERT_TRUE(app->execute("edit.undo"));
  settle();
  EXPECT_EQ(field_count(), 1u);
  EXPECT_FALSE(preparing().primary);

  // Ctrl+A on a page without fields leaves nothing selected.
  press(loom_ui::gui::Key::A, folium_ui::testing::kCtrl);
  // A selection must exist here, or the empty one expected below would not show that Ctrl+A
  // replaced it.
  ASSERT_TRUE(preparing().primary);
  // Pages count from zero, so this is the second page, which has no annotations.
  view().page = 1;
  press(loom_ui::gui::Key::A, folium_ui::testing::kCtrl);
  EXPECT_FALSE(preparing().primary);
  EXPECT_TRUE(preparing().others.empty());
}

TEST_F(PrepareApp, UndoingAnAddedFieldDropsItFromTheSelection) {
  open(form_pdf());
  ASSERT_TRUE(app->execute("form.prepare"));
  settle();
  folium_engine::Edit::AddField add;
  add.page = 1;
  add.rect = {100, 600, 244, 622};
  add.field = folium_forms::author::NewField{folium_forms::author::NewField::Text{}};
  // Set before the edit, while one field exists: the count, 1, is the index the added field will
  // have, and the frames drawn afterwards turn it into the selection.
  preparing().pending_select = field_count();
  ASSERT_TRUE(app->apply_edit(folium_engine::Edit{add}));
  settle();
  ASSERT_EQ(field_count(), 2u);
  ASSERT_TRUE(preparing().primary) << "the new field is selected";
  // Copied now because the undo clears the primary, and the name is still wanted in the failure
  // message.
  const std::string added = preparing().primary->name;
  EXPECT_NE(added, "Name");
  ASSERT_TRUE(app->execute("edit.undo"));
  settle();
  EXPECT_EQ(field_count(), 1u);
  EXPECT_FALSE(preparing().primary) << added;
}

TEST_F(PrepareApp, KeysTypedIntoATextBoxNeverDeleteFields) {
  open(form_pdf());
  ASSERT_TRUE(app->execute("form.prepare"));
  settle();
  press(loom_ui::gui::Key::A, folium_ui::testing::kCtrl);
  // Without a selected field the keys below would have nothing to delete, and the test would pass
  // for the wrong reason.
  ASSERT_TRUE(preparing().primary);
  ASSERT_TRUE(app->execute("edit.find"));
  settle();
  for (const loom_ui::gui::Key key : {loom_ui::gui::Key::Delete, loom_ui::gui::Key::Backspace}) press(key);
  EXPECT_EQ(field_count(), 1u);
  EXPECT_TRUE(preparing().primary) << "the selection stays too";
}

TEST_F(PrepareApp, AProtectedDocumentKeepsItsFields) {
  // The protected input is made by the qpdf tool, so without it the test is skipped instead of
  // failing.
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  open(folium_testing::qpdf_encrypt(form_pdf(), "", "owner", {"--modify=none"}));
  // The command is refused here; the mode is still reached from the tools panel.
  EXPECT_FALSE(app->execute("form.prepare"));
  modes::select_tool(*app, "form");
  settle();
  // With the mode confirmed and Ctrl+A pressed, the field's survival can't be put down to the mode
  // being off.
  ASSERT_TRUE(app->is_preparing());
  press(loom_ui::gui::Key::A, folium_ui::testing::kCtrl);
  press(loom_ui::gui::Key::Delete);
  EXPECT_EQ(field_count(), 1u);
  // Either no editor was made or its undo list is empty. The first test comes first so that an
  // absent editor is not dereferenced.
  EXPECT_TRUE(doc().editor == std::nullopt || doc().editor->undo.empty()) << "nothing changed";
}

struct Duplicate : ::testing::Test, folium_ui::testing::DialogScreen {
  // The draft is filled before the dialog is named and drawn, so its first frame already shows the
  // field Name with 3 as the last page.
  Duplicate() {
    open(form_pdf());
    auto& draft = *dialogs::fresh_draft<dialogs::DuplicateDraft>(*app, DialogId{"DuplicateField"});
    draft.name = "Name";
    draft.to = 3;
    app->dialog = Dialog{"DuplicateField"};
    settle();
  }
};

TEST_F(Duplicate, ARangeRunsForwardAndOkDuplicatesOntoIt) {
  EXPECT_TRUE(shows("Duplicate Field"));
  EXPECT_EQ(node(Role::TextField, "From").value, "1");
  EXPECT_EQ(node(Role::TextField, "to").value, "3") << "pages 1 to the page count";
  // The check box and the first page's text box are both called From, so the role tells them
  // apart.
  act(Role::CheckBox, "From", ActionKind::Click);
  act(Role::TextField, "to", ActionKind::SetValue, "2");
  // The range stood at 1 to 2. A first page of 3 would make it run backwards, so the last page is
  // raised to 3 as well.
  act(Role::TextField, "From", ActionKind::SetValue, "3");
  EXPECT_EQ(node(Role::TextField, "From").value, "3");
  EXPECT_EQ(node(Role::TextField, "to").value, "3") << "the last page follows the first";
  act(Role::Button, "OK", ActionKind::Click);
  EXPECT_FALSE(app->dialog);
  const auto& d = *app->session.get(app->tabs[0]->view.doc);
  ASSERT_TRUE(d.fields);
  std::vector<std::optional<std::size_t>> pages;
  // Gathers the page of each widget in every field, so the check holds whether the copy is a field
  // of its own or another widget of Name. Page 3 in the dialog is index 2 here, next to the
  // original on index 0.
  for (const auto& f : *d.fields)
    for (const auto& w : f.widgets) pages.push_back(w.page);
  EXPECT_EQ(pages, (std::vector<std::optional<std::size_t>>{0, 2}));
  ASSERT_TRUE(d.editor);
  ASSERT_EQ(d.editor->undo.size(), 1u);
}

}  // namespace prepare_app_tests
