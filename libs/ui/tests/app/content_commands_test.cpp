// The commands that change a document's content as one edit each (flattening, clearing the
// form, tab order, removing marks), the inspector tabs they choose, and what the user reads
// while a feature is still missing.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/forms/focus.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/model/pages.hpp"
#include "folium/ui/panels/dock.hpp"
#include "screen_names.hpp"

#include <set>

namespace {

using namespace screen_test_names;
using Store = folium_cos::document::Document;

// Three pages; the first holds a highlight, a redaction mark and the text field "name";
// with `marks`, every page has a header and footer, a watermark and a background.
std::vector<std::uint8_t> commented_form(bool marks = false) {
  // write_pdf numbers the objects by their place in the list, starting at 1: the catalog is 1, the
  // page tree 2, the pages 3 to 5, the widget 6, the highlight 7, the redaction mark 8 and the
  // three mark streams 9 to 11. The references in the text and the ObjRef values in the tests rely
  // on this, so an object inserted in the middle shifts them all.
  const std::string contents = marks ? " /Contents [9 0 R 10 0 R 11 0 R]" : "";
  const auto mark = [](const char* kind) {
    // The length of 4 counts "q Q" and its line break. The operators only save and restore the
    // graphics state, so nothing is drawn and the /FLMark entry is what tells the streams apart.
    return std::string("<< /FLMark /") + kind + " /Length 4 >>\nstream\nq Q\n\nendstream";
  };
  // The mark streams are written in both cases, but without marks no page refers to them, so the
  // document counts as having none.
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R 7 0 R 8 0 R]" +
           contents + " >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + contents + " >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + contents + " >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (old) /DV (start) "
       "/Rect [10 10 200 40] /P 3 0 R >>",
       "<< /Type /Annot /Subtype /Highlight /Rect [100 700 200 712] "
       "/QuadPoints [100 712 200 712 100 700 200 700] >>",
       "<< /Type /Annot /Subtype /Redact /Rect [100 600 200 612] >>", mark("HeaderFooter"),
       mark("Watermark"), mark("Background")});
  return {pdf.begin(), pdf.end()};
}

struct ContentCommands : ::testing::Test {
  std::unique_ptr<FoliumApp> app = FoliumApp::create();

  // The tests compare labels and notices as English text, so the language is fixed before the
  // document is opened. All the tests of this fixture start with the marks in place.
  void SetUp() override {
    app->prefs.language = "en";
    ASSERT_TRUE(
        opener_of(*app).open_bytes_with_focus("form.pdf", std::nullopt, commented_form(true), true));
  }
  folium_engine::Document& doc() { return app->session.documents().front(); }
  const Store& store() { return doc().editor->store; }
  std::vector<std::string> undo_labels() {
    std::vector<std::string> out;
    // The steps run from the oldest to the newest, so back() is the edit just made.
    for (const auto& step : doc().editor->undo) out.emplace_back(step.label.text());
    return out;
  }
  // The subtypes of the first page's annotations.
  std::vector<std::string> annotations() {
    // Reads the page from the store at each call, so it shows the state after the latest edit. The
    // array may stand in the page or behind a reference, as resolve handles both, and a page
    // without one gives an empty list.
    std::vector<std::string> out;
    const auto pages = folium_model::page_list(store());
    const auto* list = (*pages)[0].dict.get("Annots");
    const auto held = list ? store().resolve(*list) : nullptr;
    if (!held || !held->as_array()) return out;
    for (const auto& entry : *held->as_array())
      if (const auto annot = store().dict(entry))
        out.emplace_back(annot->name("Subtype").value_or(""));
    return out;
  }
  // The /Tabs of each page, empty where there is none.
  std::vector<std::string> tabs() {
    std::vector<std::string> out;
    for (const auto& page : *folium_model::page_list(store()))
      out.emplace_back(page.dict.name("Tabs").value_or(""));
    return out;
  }
};

TEST_F(ContentCommands, FlatteningAndRemovingAreOneEditEach) {
  using Kind = folium_edit::MarkKind;
  // The rows run on one document, each starting from what the one before left, so their order
  // matters. Flattening the comments takes the highlight and the redaction mark and leaves the
  // widget; flattening the fields then takes the widget; each removal after that shortens the set
  // of marks by one. The edit in a row is never applied, only asked for its label.
  const struct {
    std::string_view id;
    Edit edit;
    std::vector<std::string> annotations;  // left on the first page
    std::set<Kind> marks;                  // left on the pages
  } rows[] = {
      {"comment.flatten", Edit::Flatten{true, false}, {"Widget"},
       {Kind::HeaderFooter, Kind::Watermark, Kind::Background}},
      {"form.flatten", Edit::Flatten{false, true}, {},
       {Kind::HeaderFooter, Kind::Watermark, Kind::Background}},
      {"edit.header_footer.remove", Edit::RemoveMarks{Kind::HeaderFooter}, {},
       {Kind::Watermark, Kind::Background}},
      {"edit.watermark.remove", Edit::RemoveMarks{Kind::Watermark}, {}, {Kind::Background}},
      {"edit.background.remove", Edit::RemoveMarks{Kind::Background}, {}, {}},
  };
  for (const auto& row : rows) {
    const std::size_t steps = doc().editor->undo.size();
    ASSERT_TRUE(app->execute(row.id)) << row.id;
    EXPECT_EQ(app->notice.text.value_or(""), "") << row.id;
    // Exactly one step may be added, however many pages or annotations the command touches, so
    // that a single undo takes it all back.
    ASSERT_EQ(doc().editor->undo.size(), steps + 1) << row.id;
    EXPECT_EQ(undo_labels().back(), row.edit.label().text()) << row.id;
    EXPECT_EQ(annotations(), row.annotations) << row.id;
    // Going through a set leaves out the order of the marks and any repeats.
    EXPECT_EQ(std::set<Kind>(doc().marks.begin(), doc().marks.end()), row.marks) << row.id;
  }
  EXPECT_EQ(undo_labels(),
            (std::vector<std::string>{"Flatten comments", "Flatten form fields",
                                      "Remove header & footer", "Remove watermark",
                                      "Remove background"}));
}

// Clearing the redaction marks is one edit: the marks go, the other annotations stay, and
// one undo step brings the marks back.
TEST_F(ContentCommands, ClearingRedactionMarksIsOneEdit) {
  (void)app->execute("redact.clear");
  // The list holds nothing else, so the command made one edit even though it works on annotations.
  EXPECT_EQ(undo_labels(), std::vector<std::string>{"Remove redaction marks"});
  EXPECT_EQ(annotations(), (std::vector<std::string>{"Widget", "Highlight"}));
  ASSERT_TRUE(app->execute("edit.undo"));
  // The mark returns to its old place at the end, not merely somewhere in the array.
  EXPECT_EQ(annotations(), (std::vector<std::string>{"Widget", "Highlight", "Redact"}));
}

TEST_F(ContentCommands, ClearingTheFormDropsTheTypingFirst) {
  auto& form = folium_ui::form_view_of(*app, app->tabs.front()->view.doc);
  // Stands for text typed into a field but not yet applied. The clearing has to drop it: if it
  // were applied first, a second undo step would appear in the last check, and if it were kept, it
  // could be written over the cleared value later.
  form.focus = folium_ui::forms_ui::Focus{.name = "a", .text = "typed"};
  ASSERT_TRUE(app->execute("form.clear"));
  EXPECT_FALSE(form.focus);
  // The field is back at its default.
  const auto field = store().dict(folium_cos::object::Object(folium_cos::object::ObjRef{6, 0}));
  ASSERT_TRUE(field);
  ASSERT_TRUE(field->get("V"));
  // The widget, object 6, began with /V (old) and /DV (start), so clearing writes the default back
  // instead of emptying the value.
  EXPECT_EQ(store().resolve(*field->get("V"))->as_string()->to_text(), "start");
  EXPECT_EQ(undo_labels(), std::vector<std::string>{"Clear form"});
}

TEST_F(ContentCommands, TabOrderCoversEveryPageAndUndoes) {
  // R, C and S are the values the PDF page entry /Tabs has for row, column and structure order.
  const std::pair<std::string_view, std::string> rows[] = {
      {"form.tab_order.row", "R"}, {"form.tab_order.column", "C"}, {"form.tab_order.structure", "S"}};
  for (const auto& [id, order] : rows) {
    const std::size_t steps = doc().editor->undo.size();
    ASSERT_TRUE(app->execute(id)) << id;
    ASSERT_EQ(doc().editor->undo.size(), steps + 1) << id;
    EXPECT_EQ(tabs(), (std::vector<std::string>{order, order, order})) << id;
  }
  // Of the three steps, the undo takes back only the structure order. Two steps remain, one can be
  // redone, and all the pages return to C, the order of the second row, not to having no /Tabs.
  ASSERT_TRUE(app->session.undo(doc().id));
  EXPECT_EQ(doc().editor->undo.size(), 2u);
  EXPECT_EQ(doc().editor->redo.size(), 1u);
  EXPECT_EQ(tabs(), (std::vector<std::string>{"C", "C", "C"}));
}

// With no page to order, no undo step is added that changes nothing, and the tab stays
// unmodified.
TEST_F(ContentCommands, TabOrderOfNoPagesAppliesNothing) {
  // Only the session's page list is emptied; the store still has its three pages, which is why
  // tabs() returns three empty entries below. The command still reports that it ran.
  doc().info.pages.clear();
  ASSERT_TRUE(app->execute("form.tab_order.column"));
  EXPECT_TRUE(doc().editor->undo.empty());
  EXPECT_FALSE(doc().modified);
  EXPECT_EQ(tabs(), (std::vector<std::string>{"", "", ""}));
}

TEST_F(ContentCommands, PanelCommandsChooseTheirInspectorTab) {
  const std::pair<std::string_view, folium_ui::RightPanel> rows[] = {
      {"form.fields", folium_ui::RightPanel::Fields},
      {"sign.panel", folium_ui::RightPanel::Signatures},
      {"a11y.tags", folium_ui::RightPanel::Tags}};
  for (const auto& [id, panel] : rows) {
    ASSERT_TRUE(app->execute(id)) << id;
    // The panel on the right may be closed, so its presence is checked before it is read. Each row
    // replaces the choice of the one before.
    ASSERT_TRUE(dock_of(*app).state().right) << id;
    EXPECT_EQ(*dock_of(*app).state().right, panel) << id;
  }
}

// The flatten commands reach the page-editing library: comments first, the widget after.
TEST(ContentCommandsBuilt, TheFlattenCommandsFlattenTheirAnnotations) {
  auto app = FoliumApp::create();
  app->prefs.language = "en";
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("form.pdf", std::nullopt, commented_form(), true));
  // Counts the first page's annotations from object 3 and fetches the page again at each call, as
  // an edit changes the store. A page without an array of its own counts as 0, so the check for 1
  // between the two commands shows that the page was really read.
  const auto annots = [&] {
    const auto& store = app->session.documents().front().editor->store;
    const auto page = store.dict(folium_cos::object::Object(folium_cos::object::ObjRef{3, 0}));
    const auto* list = page ? page->get("Annots") : nullptr;
    return list && list->as_array() ? list->as_array()->size() : 0;
  };
  ASSERT_TRUE(app->execute("comment.flatten"));
  EXPECT_EQ(app->notice.text.value_or(""), "");
  EXPECT_TRUE(app->session.documents().front().modified);
  // Of the three annotations only the widget is left, as flattening comments does not touch form
  // fields.
  EXPECT_EQ(annots(), 1u);
  ASSERT_TRUE(app->execute("form.flatten"));
  EXPECT_EQ(app->notice.text.value_or(""), "");
  EXPECT_EQ(annots(), 0u);
}

TEST(ContentCommandsUnbuilt, EnablementStillRefusesFirst) {
  auto app = FoliumApp::create();
  app->prefs.language = "en";
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("form.pdf", std::nullopt, commented_form(), true));
  // This form is made without marks, so the command's rule is not met. It returns false and the
  // notice says why, before any edit is tried.
  EXPECT_FALSE(app->execute("edit.watermark.remove"));
  EXPECT_EQ(app->notice.text.value_or(""), "This document has no watermark to change");
}

}  // namespace
