// The commands that change a document's content as one edit each (flattening, clearing the
// form, tab order, removing marks), the inspector tabs they choose, and what the user reads
// while a feature is still missing.

#include <gtest/gtest.h>

#include "edit_fakes.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"

namespace {

using folium_engine::Edit;
using folium_ui::FoliumApp;
using Store = folium_cos::document::Document;

// Three pages; the first holds a highlight, a redaction mark and the text field "name".
std::vector<std::uint8_t> commented_form() {
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R 7 0 R 8 0 R] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (old) /DV (start) "
       "/Rect [10 10 200 40] /P 3 0 R >>",
       "<< /Type /Annot /Subtype /Highlight /Rect [100 700 200 712] "
       "/QuadPoints [100 712 200 712 100 700 200 700] >>",
       "<< /Type /Annot /Subtype /Redact /Rect [100 600 200 612] >>"});
  return {pdf.begin(), pdf.end()};
}

struct ContentCommands : ::testing::Test {
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  std::vector<Edit> applied;

  void SetUp() override {
    app->prefs.language = "en";
    folium_ui::testing::install_edit_fakes(app->session);
    ASSERT_TRUE(
        app->opener->open_bytes_with_focus("form.pdf", std::nullopt, commented_form(), true));
    // Each faked change only notes itself, so a test sees exactly what was applied.
    for (const Edit& kind :
         {Edit(Edit::Flatten{}), Edit(Edit::ResetForm{}), Edit(Edit::SetTabOrder{}),
          Edit(Edit::ClearRedactionMarks{})})
      app->session.features.edits.ops[kind.index()] =
          [this](Store& store, const Edit& e, folium_engine::EditCtx&,
                 const auto&) -> std::expected<void, std::string> {
        applied.push_back(e.clone());
        folium_engine::fakes::set_info(store, "Subject", std::to_string(applied.size()));
        return {};
      };
    app->session.features.edits.remove_marks =
        [this](Store& store, std::uint8_t kind,
               const folium_engine::Pages& pages) -> std::expected<std::size_t, std::string> {
      EXPECT_EQ(pages, (folium_engine::Pages{0, 1, 2}));
      applied.push_back(Edit::RemoveMarks{static_cast<folium_edit::MarkKind>(kind)});
      folium_engine::fakes::set_info(store, "Subject", std::to_string(applied.size()));
      return 1;
    };
  }
  folium_engine::Document& doc() { return app->session.documents().front(); }
  std::vector<std::string> undo_labels() {
    std::vector<std::string> out;
    for (const auto& step : doc().editor->undo) out.emplace_back(step.label.text());
    return out;
  }
};

TEST_F(ContentCommands, FlatteningAndRemovingAreOneEditEach) {
  const std::pair<std::string_view, Edit> rows[] = {
      {"comment.flatten", Edit::Flatten{true, false}},
      {"form.flatten", Edit::Flatten{false, true}},
      {"redact.clear", Edit::ClearRedactionMarks{}},
      {"edit.header_footer.remove", Edit::RemoveMarks{folium_edit::MarkKind::HeaderFooter}},
      {"edit.watermark.remove", Edit::RemoveMarks{folium_edit::MarkKind::Watermark}},
      {"edit.background.remove", Edit::RemoveMarks{folium_edit::MarkKind::Background}},
  };
  for (const auto& [id, edit] : rows) {
    applied.clear();
    // Each refresh reads the marks anew, and the fakes find none.
    doc().marks = {folium_edit::MarkKind::HeaderFooter, folium_edit::MarkKind::Watermark,
                   folium_edit::MarkKind::Background};
    const std::size_t steps = doc().editor->undo.size();
    ASSERT_TRUE(app->execute(id)) << id;
    ASSERT_EQ(applied.size(), 1u) << id;
    EXPECT_EQ(applied.front(), edit) << id;
    ASSERT_EQ(doc().editor->undo.size(), steps + 1) << id;
    EXPECT_EQ(undo_labels().back(), edit.label().text()) << id;
  }
  EXPECT_EQ(undo_labels(),
            (std::vector<std::string>{"Flatten comments", "Flatten form fields",
                                      "Remove redaction marks", "Remove header & footer",
                                      "Remove watermark", "Remove background"}));
}

TEST_F(ContentCommands, ClearingTheFormDropsTheTypingFirst) {
  auto& view = app->tabs.front()->view;
  view.forms.focus = folium_ui::forms_ui::Focus{.name = "a", .text = "typed"};
  ASSERT_TRUE(app->execute("form.clear"));
  EXPECT_FALSE(view.forms.focus);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied.front(), Edit(Edit::ResetForm{}));
  EXPECT_EQ(undo_labels(), std::vector<std::string>{"Clear form"});
}

TEST_F(ContentCommands, TabOrderCoversEveryPageAndUndoes) {
  using folium_forms::TabOrder;
  const std::pair<std::string_view, TabOrder> rows[] = {
      {"form.tab_order.row", TabOrder::Rows},
      {"form.tab_order.column", TabOrder::Columns},
      {"form.tab_order.structure", TabOrder::Structure}};
  for (const auto& [id, order] : rows) {
    applied.clear();
    ASSERT_TRUE(app->execute(id)) << id;
    ASSERT_EQ(applied.size(), 1u) << id;
    EXPECT_EQ(applied.front(), Edit(Edit::SetTabOrder{{0, 1, 2}, order})) << id;
  }
  ASSERT_TRUE(app->session.undo(doc().id));
  EXPECT_EQ(doc().editor->undo.size(), 2u);
  EXPECT_EQ(doc().editor->redo.size(), 1u);
}

// With no page to order, no undo step is added that changes nothing, and the tab stays
// unmodified.
TEST_F(ContentCommands, TabOrderOfNoPagesAppliesNothing) {
  doc().info.pages.clear();
  ASSERT_TRUE(app->execute("form.tab_order.column"));
  EXPECT_TRUE(applied.empty());
  EXPECT_TRUE(doc().editor->undo.empty());
  EXPECT_FALSE(doc().modified);
}

TEST_F(ContentCommands, PanelCommandsChooseTheirInspectorTab) {
  const std::pair<std::string_view, folium_ui::RightPanel> rows[] = {
      {"form.fields", folium_ui::RightPanel::Fields},
      {"sign.panel", folium_ui::RightPanel::Signatures},
      {"a11y.tags", folium_ui::RightPanel::Tags}};
  for (const auto& [id, panel] : rows) {
    ASSERT_TRUE(app->execute(id)) << id;
    ASSERT_TRUE(app->docking_right) << id;
    EXPECT_EQ(*app->docking_right, panel) << id;
  }
}

// The flatten commands reach the page-editing library: comments first, the widget after.
TEST(ContentCommandsBuilt, TheFlattenCommandsFlattenTheirAnnotations) {
  auto app = FoliumApp::create();
  app->prefs.language = "en";
  ASSERT_TRUE(app->opener->open_bytes_with_focus("form.pdf", std::nullopt, commented_form(), true));
  const auto annots = [&] {
    const auto& store = app->session.documents().front().editor->store;
    const auto page = store.dict(folium_cos::object::Object(folium_cos::object::ObjRef{3, 0}));
    const auto* list = page ? page->get("Annots") : nullptr;
    return list && list->as_array() ? list->as_array()->size() : 0;
  };
  ASSERT_TRUE(app->execute("comment.flatten"));
  EXPECT_EQ(app->notification.value_or(""), "");
  EXPECT_TRUE(app->session.documents().front().modified);
  EXPECT_EQ(annots(), 1u);
  ASSERT_TRUE(app->execute("form.flatten"));
  EXPECT_EQ(app->notification.value_or(""), "");
  EXPECT_EQ(annots(), 0u);
}

TEST(ContentCommandsUnbuilt, EnablementStillRefusesFirst) {
  auto app = FoliumApp::create();
  app->prefs.language = "en";
  ASSERT_TRUE(app->opener->open_bytes_with_focus("form.pdf", std::nullopt, commented_form(), true));
  EXPECT_FALSE(app->execute("edit.watermark.remove"));
  EXPECT_EQ(app->notification.value_or(""), "This document has no watermark to change");
}

}  // namespace
