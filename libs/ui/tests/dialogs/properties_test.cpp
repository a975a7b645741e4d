// Document Properties without a window: the edits the drafts give, OK applying them as one
// undo step that qpdf then reads, the Initial View tab's controls over the view draft, the
// Advanced tab's binding and language, and the initial view a new tab takes from its file.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/dialogs/properties.hpp"
#include "folium/ui/look/icons.hpp"
#include "dialogs/dialog_screen.hpp"
#include "folium/ui/panels/dock.hpp"
#include "screen_names.hpp"

namespace properties_draft_tests {

using namespace screen_test_names;
using namespace folium_organize::view;
using folium_organize::view::InitialView;
namespace dialogs = folium_ui::dialogs;

// Three pages whose Info (6) holds the title "Original" and whose catalog has `catalog_extra`.
std::string titled_pdf(const std::string& catalog_extra = "") {
  // An object's number is its place in this list, counted from 1: catalog 1, page tree 2, pages 3
  // to 5, Info 6. The references in the text, and those the tests pass in such as "4 0 R" for the
  // second page, depend on that order.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>",
       "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>", "<< /Title (Original) >>"},
      1, "/Info 6 0 R");
}

// Unlike a fixture that opens its dialog at once, this one starts with neither document nor
// dialog. A test opens a file first and then calls properties(), which brings up the drafts of
// that document's properties and initial view.
struct Rig : folium_ui::testing::DialogScreen {
  // Adds a frame to the inherited typing, so the draft has taken in the text before a test looks
  // at it.
  void type(std::string_view text) {
    DialogScreen::type(text);
    draw();
  }
  // The page to show travels in the Dialog value as a small number.
  void properties(dialogs::PropertiesPage page) {
    app->dialog = Dialog{"Properties", static_cast<std::uint8_t>(page)};
    settle();
  }
};

// ---- draft_changes ----

TEST(DraftChanges, EachChangedTextIsOneEditAsTypedAndTheViewOneMore) {
  // Title and author go straight into the draft; `want` lists the exact edits in their order, text
  // fields before the view.
  struct Case {
    const char* name;
    std::string title;
    std::string author;
    bool change_view;
    std::vector<Edit> want;
  };
  InitialView two_up;
  two_up.layout = Layout::TwoColumnLeft;
  // A text is compared without the blanks at its ends but written with them: "  Original \t"
  // equals the stored title and gives no edit, while " New " differs and is written as typed. The
  // view counts as one edit that carries all its settings, however few of them changed.
  const std::vector<Case> cases = {
      {"unchanged", "Original", "", false, {}},
      {"blanks around the same title", "  Original \t", "", false, {}},
      {"a new title keeps its blanks", " New ", "", false, {Edit::SetInfo{"Title", " New "}}},
      {"an author where none was",
       "Original",
       "Ana",
       false,
       {Edit::SetInfo{"Author", "Ana"}}},
      {"blank author stays none", "Original", "   ", false, {}},
      {"the view, whole", "Changed", "", true,
       {Edit::SetInfo{"Title", "Changed"}, Edit::SetInitialView{two_up}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.open(titled_pdf());
    rig.properties(dialogs::PropertiesPage::Description);
    // The drafts have to exist before the lines below reach into them.
    ASSERT_TRUE(rig.info_draft() && rig.view_draft());
    EXPECT_EQ(rig.info_draft()->title, "Original");
    rig.info_draft()->title = c.title;
    rig.info_draft()->author = c.author;
    if (c.change_view) rig.view_draft()->view = two_up;
    EXPECT_EQ(dialogs::draft_changes(*rig.app), c.want);
    rig.draw();
    // The footer offers OK and Cancel only when there is something to apply.
    EXPECT_EQ(rig.find(Role::Button, "Close").has_value(), c.want.empty());
    EXPECT_EQ(rig.find(Role::Button, "OK").has_value(), !c.want.empty());
  }
}

TEST(DraftChanges, NoneWithoutADraftOrItsDocumentAndEmptyLanguagesAgree) {
  Rig rig;
  rig.open(titled_pdf());
  // The document is open but the dialog is not, so there is no draft yet.
  EXPECT_TRUE(dialogs::draft_changes(*rig.app).empty());
  rig.properties(dialogs::PropertiesPage::Advanced);
  rig.view_draft()->view.lang = std::string();
  EXPECT_TRUE(dialogs::draft_changes(*rig.app).empty()) << "none and empty are the same language";
  // A real change, so that the empty result below is due to the document and not to an untouched
  // draft.
  rig.info_draft()->title = "Other";
  // No open document has this id, so the draft belongs to nothing and must give no edits.
  rig.info_draft()->doc = folium_engine::DocId{999};
  EXPECT_TRUE(dialogs::draft_changes(*rig.app).empty());
}

TEST(DraftChanges, OkAppliesOneBatchThatUndoesWholeAndQpdfReads) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Rig rig;
  rig.open(titled_pdf());
  rig.properties(dialogs::PropertiesPage::Description);
  rig.act(Role::TextField, "Title", ActionKind::SetValue, "Quarterly report");
  // A second change of another kind, in the view and not in the texts, so the undo check below
  // covers a mixed batch.
  rig.view_draft()->view.zoom = OpenZoom::of(OpenZoom::Kind::FitWidth);
  rig.click(Role::Button, "OK");
  EXPECT_FALSE(rig.app->dialog);
  // OK ends the draft together with the dialog.
  EXPECT_FALSE(rig.info_draft());
  const auto& doc = rig.doc();
  EXPECT_EQ(doc.info_value("Title"), "Quarterly report");
  EXPECT_EQ(doc.initial_view().zoom, OpenZoom::of(OpenZoom::Kind::FitWidth));
  // Title and zoom share a single undo entry; applying them one by one would leave two.
  ASSERT_EQ(doc.editor->undo.size(), 1u);

  folium_testing::TempDir dir;
  const auto path = dir / "saved.pdf";
  ASSERT_TRUE(rig.save_first_tab(path));
  const auto shown = folium_ui::testing::qpdf_json(path);
  // qpdf marks text strings in its JSON with "u:". /FitH is the PDF name for fitting the page
  // width.
  EXPECT_NE(shown.out.find("\"u:Quarterly report\""), std::string::npos) << shown.err;
  EXPECT_NE(shown.out.find("\"/FitH\""), std::string::npos);

  // One undo has to take back both changes. The file sets no initial view, so the view returns to
  // the default.
  ASSERT_TRUE(rig.app->session.undo(rig.app->tabs[0]->view.doc));
  EXPECT_EQ(rig.doc().info_value("Title"), "Original");
  EXPECT_EQ(rig.doc().initial_view(), InitialView{});
}

// ---- The Initial View tab ----

// A click on the backdrop closes the dialog only while nothing typed would be lost;
// with a changed title it stays open holding the title, and Escape still closes it.
TEST(DraftChanges, AClickBesideTheDialogKeepsTypedChanges) {
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "a typed title" : "nothing typed");
    Rig rig;
    rig.open(titled_pdf());
    rig.properties(dialogs::PropertiesPage::Description);
    if (typed) rig.act(Role::TextField, "Title", ActionKind::SetValue, "Typed title");
    rig.settle();
    // A point near the corner of the screen, beside the dialog.
    rig.h.click({5, 5});
    rig.draw();
    rig.draw();
    // The dialog stays open exactly when something was typed.
    EXPECT_EQ(rig.app->dialog.has_value(), typed);
    if (!typed) continue;
    ASSERT_TRUE(rig.info_draft());
    EXPECT_EQ(rig.info_draft()->title, "Typed title");
    EXPECT_EQ(rig.node(Role::TextField, "Title").value, "Typed title");
    rig.h.key(loom_ui::gui::Key::Escape);
    rig.draw();
    EXPECT_FALSE(rig.app->dialog);
    // Escape discards the draft, so the document keeps its title.
    EXPECT_EQ(rig.doc().info_value("Title"), "Original");
  }
}

TEST(InitialViewTab, ControlsShowTheDraftAndChangeIt) {
  Rig rig;
  rig.open(titled_pdf("/PageLayout /OneColumn /OpenAction [4 0 R /XYZ null null 1.5]"));
  rig.properties(dialogs::PropertiesPage::InitialView);
  // Refers to the live draft, so the clicks below show up in it. The reference holds only as long
  // as the draft does.
  auto& view = rig.view_draft()->view;
  // The action names object 4, the second page. The draft counts pages from 0 and the field from
  // 1, hence 1 here and "2" below; the 1.5 in the action is shown as 150%.
  EXPECT_EQ(view.page, 1u);
  EXPECT_EQ(rig.node(Role::Button, "Magnification").value, "150%");
  EXPECT_EQ(rig.node(Role::Button, "Page layout").value, "Single Page Continuous");
  EXPECT_EQ(rig.node(Role::Button, "Navigation tab").value, "Page Only");
  EXPECT_EQ(rig.node(Role::TextField, "Open to page").value, "2");
  // Choosing an entry replaces the custom zoom.
  rig.click(Role::Button, "Magnification");
  rig.click(Role::MenuItem, "Fit Width");
  EXPECT_EQ(view.zoom, OpenZoom::of(OpenZoom::Kind::FitWidth));
  EXPECT_EQ(rig.node(Role::Button, "Magnification").value, "Fit Width");
  rig.click(Role::Button, "Navigation tab");
  rig.click(Role::MenuItem, "Bookmarks Panel and Page");
  // The closed box uses a shorter text than the entry chosen in the list.
  EXPECT_EQ(rig.node(Role::Button, "Navigation tab").value, "Bookmarks");
  rig.click(Role::CheckBox, "Hide menu bar");
  EXPECT_TRUE(view.hide_menubar);
  rig.click(Role::CheckBox, "Document Title");
  EXPECT_TRUE(view.display_doc_title);
  for (const char* label : {"Resize window to initial page", "Center window on screen",
                            "Open in Full Screen mode", "Hide toolbars", "Hide window controls",
                            "File Name"})
    EXPECT_TRUE(rig.find(Role::CheckBox, label)) << label;
  // Zoom, navigation tab, menu bar and title all changed, yet there is one edit, because the view
  // is written as a whole.
  EXPECT_EQ(dialogs::draft_changes(*rig.app).size(), 1u);
}

TEST(InitialViewTab, ARestrictedDocumentShowsItDisabled) {
  Rig rig;
  rig.open(titled_pdf());
  // Without an object store nothing is editable.
  auto* doc = rig.app->session.get_mut(rig.app->tabs[0]->view.doc);
  ASSERT_TRUE(doc);
  // Done before the dialog opens, so its controls are drawn disabled from the start while still
  // showing their values.
  doc->editor.reset();
  rig.properties(dialogs::PropertiesPage::InitialView);
  EXPECT_EQ(rig.node(Role::Button, "Magnification").value, "Default");
  EXPECT_TRUE(rig.node(Role::Button, "Magnification").flags.disabled);
  EXPECT_TRUE(rig.node(Role::CheckBox, "Hide menu bar").flags.disabled);
  EXPECT_TRUE(rig.node(Role::TextField, "Open to page").flags.disabled);
}

TEST(AdvancedTab, BindingAndATrimmedLanguage) {
  Rig rig;
  rig.open(titled_pdf("/Lang (de)"));
  rig.properties(dialogs::PropertiesPage::Advanced);
  auto& view = rig.view_draft()->view;
  EXPECT_EQ(view.lang, "de");
  rig.click(Role::CheckBox, "Right Edge");
  EXPECT_TRUE(view.right_to_left);
  rig.act(Role::TextField, "Language", ActionKind::SetValue, "");
  // An emptied field means no language and not an empty string.
  EXPECT_EQ(view.lang, std::nullopt);
  // A blank at either end goes at once; one between letters stays.
  rig.act(Role::TextField, "Language", ActionKind::Focus);
  rig.type(" ");
  EXPECT_EQ(view.lang, std::nullopt);
  rig.type("pt B");
  // The draft takes any text while it is being typed; the next test shows the tag being checked on
  // OK.
  EXPECT_EQ(view.lang, "pt B");
  rig.type("R ");
  EXPECT_EQ(view.lang, "pt BR");
  rig.draw();
  EXPECT_EQ(rig.node(Role::TextField, "Language").value, "pt BR");
}

TEST(AdvancedTab, ALanguageThatIsNoLanguageTagIsRefusedWithTheReason) {
  struct Row {
    const char* typed;
    bool kept;
  };
  for (const Row& row : {Row{"english!!", false}, Row{"pt-BR", true}, Row{"en-US", true}}) {
    Rig rig;
    rig.open(titled_pdf("/Lang (de)"));
    rig.properties(dialogs::PropertiesPage::Advanced);
    rig.act(Role::TextField, "Language", ActionKind::SetValue, row.typed);
    rig.click(Role::Button, "OK");
    // A refused tag leaves the document's own "de" in place, while an accepted one is stored as
    // typed.
    EXPECT_EQ(rig.doc().initial_view().lang, row.kept ? row.typed : "de") << row.typed;
    const std::string notice = rig.app->notice.text.value_or("");
    // Checked in both directions: a refusal has to give its reason, and a valid tag must not raise
    // that notice.
    EXPECT_EQ(notice.find("is not a language tag") != std::string::npos, !row.kept)
        << row.typed << ": " << notice;
  }
}

TEST(AdvancedTab, RepairNotesStayFoldedUnderTheirHeadingUntilOpened) {
  Rig rig;
  // A cross-reference offset past the end: the file opens only after a repair.
  std::string pdf = titled_pdf();
  // Searches from the end, since the last "startxref" is the one a reader goes by.
  const auto at = pdf.rfind("startxref\n");
  ASSERT_NE(at, std::string::npos);
  // Cuts the file there and writes an offset far beyond its end, so the cross-reference table
  // cannot be found and has to be rebuilt.
  pdf = pdf.substr(0, at) + "startxref\n999999\n%%EOF\n";
  rig.open(pdf);
  const auto notes = rig.doc().repair_log();
  ASSERT_FALSE(notes.empty());
  rig.properties(dialogs::PropertiesPage::Advanced);
  // The number of notes is visible even while the notes themselves are folded away.
  EXPECT_TRUE(rig.find(Role::Label, std::to_string(notes.size())));
  EXPECT_FALSE(rig.find(Role::Label, notes.front()));
  rig.click(Role::Button, "Repair log");
  EXPECT_TRUE(rig.find(Role::Label, notes.front()));
  // The heading works both ways, so a second click folds the notes again.
  rig.click(Role::Button, "Repair log");
  EXPECT_FALSE(rig.find(Role::Label, notes.front()));

  // A file read without repairs says so and has no section.
  Rig plain;
  plain.open(titled_pdf());
  plain.properties(dialogs::PropertiesPage::Advanced);
  EXPECT_TRUE(plain.find(Role::Label, "None"));
  EXPECT_FALSE(plain.find(Role::Button, "Repair log"));
}

// ---- Opening ----

TEST(InitialViewOnOpening, TheFileShapesItsNewTab) {
  Rig rig;
  rig.open(titled_pdf("/PageLayout /TwoColumnLeft /PageMode /UseOutlines "
                      "/OpenAction [5 0 R /FitH null]"));
  // No dialog is involved: the new tab takes these values as the file opens. TwoColumnLeft becomes
  // two pages side by side with continuous scrolling, /FitH fits the width, and object 5 is the
  // third page, index 2.
  const auto& view = rig.app->tabs.back()->view;
  EXPECT_EQ(view.layout, folium_ui::canvas::PageLayout::TwoUp);
  EXPECT_TRUE(view.continuous);
  EXPECT_EQ(view.fit, folium_ui::canvas::Fit::Width);
  EXPECT_EQ(view.page, 2u);
  // /UseOutlines asks for the outline, so the bookmarks panel opens on the right side of the dock.
  EXPECT_EQ(dock_of(*rig.app).state().right,
            std::optional<folium_ui::RightPanel>(folium_ui::RightPanel::Bookmarks));
}

}  // namespace properties_draft_tests
