// Applying edits through the application: refusals in the notification, what the view
// repaints and selects next, whether the tool stays, and what counts as unsaved work.

#include <gtest/gtest.h>

#include "folium/ui/fill_sign/tool.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include <tuple>
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/annot/annot.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "screen_names.hpp"
#include "folium/xfa/xfa.hpp"

namespace {

using namespace screen_test_names;
using Store = folium_cos::document::Document;

// A document of `pages` pages; with `field`, a text field "name" whose widget is on the
// page with index 2; with `comments`, a square comment on the first page and two on the
// second.
std::vector<std::uint8_t> document(int pages, bool field = false, bool comments = false) {
  std::vector<std::string> objects{field ? "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields "
                                           "[" +
                                               std::to_string(3 + pages) + " 0 R] >> >>"
                                         : "<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  // The comments follow the pages and the field's widget.
  const int first_comment = 3 + pages + (field ? 1 : 0);
  for (int i = 0; i < pages; ++i) {
    std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]";
    if (field && i == 2) page += " /Annots [" + std::to_string(3 + pages) + " 0 R]";
    if (comments && i == 0) page += " /Annots [" + std::to_string(first_comment) + " 0 R]";
    if (comments && i == 1)
      page += " /Annots [" + std::to_string(first_comment + 1) + " 0 R " +
              std::to_string(first_comment + 2) + " 0 R]";
    objects.push_back(page + " >>");
  }
  if (field)
    objects.push_back(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (old) /Rect [10 10 "
        "200 40] /P 5 0 R >>");
  if (comments)
    for (const char* rect : {"[50 50 150 150]", "[50 50 150 150]", "[300 300 400 400]"})
      objects.push_back(std::string("<< /Type /Annot /Subtype /Square /Rect ") + rect + " >>");
  const std::string s = folium_testing::write_pdf(objects);
  return {s.begin(), s.end()};
}

struct Editing : ::testing::Test {
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  void open(int pages, bool field = false) {
    ASSERT_TRUE(
        opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt, document(pages, field), true));
  }
  folium_ui::canvas::DocView& view() { return app->tabs[*app->active_tab]->view; }
  folium_ui::comments::CommentView& comments() { return folium_ui::comment_tools_of(*app, view().doc); }
  folium_ui::fill_sign::FillSignView& fill() { return folium_ui::fill_tools_of(*app, view().doc); }
};

// Three pages of text a group move refuses or cannot place: text that clips, vertical
// text, and a line that a move of a billion points takes past the coordinate limits.
std::vector<std::uint8_t> moving_document() {
  const auto page = [](int contents) {
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 6 "
           "0 R /F2 7 0 R >> >> /Contents " +
           std::to_string(contents) + " 0 R >>";
  };
  const std::string map =
      "1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfchar <0041> <0041> "
      "endbfchar";
  const std::string s = folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
      page(8),
      page(9),
      page(10),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /Any /Encoding /Identity-V /DescendantFonts [<< "
      "/Type /Font /Subtype /CIDFontType2 /BaseFont /Any /DW 500 >>] /ToUnicode 11 0 R >>",
      folium_testing::stream_object("BT /F1 10 Tf 7 Tr 72 700 Td (Clip) Tj ET"),
      folium_testing::stream_object(std::string("BT /F2 10 Tf 72 700 Td (\0A) Tj ET", 33)),
      folium_testing::stream_object("BT /F1 10 Tf 72 700 Td (Far) Tj ET"),
      folium_testing::stream_object(map),
  });
  return {s.begin(), s.end()};
}

TEST_F(Editing, RefusedMovesOfObjectsSayWhatToDo) {
  ASSERT_TRUE(
      opener_of(*app).open_bytes_with_focus("moving.pdf", std::nullopt, moving_document(), true));
  const struct {
    std::size_t page;
    double dx;
    std::string said;
  } cases[] = {
      {0, 5, "Text used as a clipping path cannot be moved with this selection."},
      {1, 5, "Vertical text cannot be moved with this selection."},
      {2, 1e9, "These objects could not be moved. Select them again and try a smaller move."},
  };
  for (const auto& c : cases) {
    const auto before = app->session.get(view().doc)->generation;
    const folium_edit::objects::ObjectTarget block{1, 0};
    EXPECT_FALSE(app->apply_edit(Edit::MoveObjects{c.page, {block}, {c.dx, 0}}));
    ASSERT_TRUE(app->notice.text);
    EXPECT_TRUE(app->notice.text->ends_with(" failed: " + c.said)) << *app->notice.text;
    EXPECT_EQ(app->session.get(view().doc)->generation, before);
    EXPECT_FALSE(view().render.all_changed);
  }
  // Other edits show the library's own words.
  EXPECT_FALSE(app->apply_edit(Edit::RotatePages{{7}, 90}));
  EXPECT_TRUE(app->notice.text->starts_with("Rotate page failed: ")) << *app->notice.text;
  EXPECT_NE(app->notice.text->find("page 8 does not exist"), std::string::npos)
      << *app->notice.text;
  // Without a document tab nothing is applied and nothing is said.
  app->notice.text.reset();
  app->active_tab.reset();
  EXPECT_FALSE(app->apply_edit(Edit::RotatePages{{0}, 90}));
  EXPECT_FALSE(app->notice.text);
}

TEST_F(Editing, PageEditsSelectWhatTheyMade) {
  open(10);
  struct Case {
    Edit edit;
    std::vector<std::uint64_t> selected;
  };
  const Case cases[] = {
      {Edit::MovePages{{3, 3, 5}, 9}, {8, 9}},
      {Edit::MovePages{{1}, 0}, {0}},
      {Edit::MovePages{{}, 4}, {}},
      {Edit::InsertBlankPage{40}, {10}},  // past the end: the eleventh page
      {Edit::InsertBlankPage{2}, {2}},
      {Edit::DeletePages{{1}}, {}},
  };
  for (const auto& c : cases) {
    view().selected_pages = {4};
    ASSERT_TRUE(app->apply_edit(c.edit.clone()));
    EXPECT_EQ(view().selected_pages, c.selected) << c.edit.label().text();
    EXPECT_TRUE(view().render.all_changed);
  }
  // Edits that do not make pages leave the selection alone.
  view().selected_pages = {4};
  ASSERT_TRUE(app->apply_edit(Edit::RotatePages{{4}, 90}));
  EXPECT_EQ(view().selected_pages, std::vector<std::uint64_t>{4});
  EXPECT_TRUE(app->has_unsaved_work(0));
  EXPECT_FALSE(app->has_unsaved_work(1));
}

// The bookmarks panel and the dialogs edit through the application as every screen does:
// the view is repainted and its page selection kept in step. A dialog's refusal reads as
// the screen said it before, the reason alone; a bookmark's names its edit, and a new
// bookmark is offered for renaming whatever the outcome.
TEST_F(Editing, ThePanelsAndDialogsEditThroughTheApplication) {
  open(10);
  struct Case {
    const char* name;
    // Runs the screen's edit on `page`, a page the document has or one past its end.
    std::function<bool(FoliumApp&, std::uint64_t page)> run;
    std::vector<std::uint64_t> selected;
    bool refused_run;     // what `run` gives when the edit is refused
    std::string refused;  // how the refusal's notice begins
  };
  const auto add_bookmark = [](FoliumApp& a, std::uint64_t page) {
    a.tabs[*a.active_tab]->view.page = page;
    folium_ui::panels::bookmark_action(
        a, folium_ui::panels::BmAction{folium_ui::panels::BmAction::Kind::Add, {}, {}});
    a.tabs[*a.active_tab]->view.page = 0;
    return inspector_of(a).renaming.has_value();
  };
  const auto dialog_deletes = [](FoliumApp& a, std::uint64_t page) {
    return folium_ui::dialogs::services(a).apply_edit(Edit::DeletePages{{page}});
  };
  const Case cases[] = {
      {"bookmark added", add_bookmark, {4}, true, "Add bookmark failed: "},
      {"dialog deletes a page", dialog_deletes, {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inspector_of(*app).renaming.reset();
    view().render.all_changed = false;
    view().selected_pages = {4};
    const auto before = app->session.get(view().doc)->generation;
    EXPECT_TRUE(c.run(*app, 1));
    EXPECT_EQ(app->session.get(view().doc)->generation, before + 1);
    EXPECT_TRUE(view().render.all_changed);
    EXPECT_EQ(view().selected_pages, c.selected);
    // Refused: nothing changes, and the notice is the library's reason without a label.
    app->notice.text.reset();
    inspector_of(*app).renaming.reset();
    view().render.all_changed = false;
    EXPECT_EQ(c.run(*app, 40), c.refused_run);
    EXPECT_EQ(app->session.get(view().doc)->generation, before + 1);
    EXPECT_FALSE(view().render.all_changed);
    ASSERT_TRUE(app->notice.text);
    EXPECT_NE(app->notice.text->find("page 41 does not exist"), std::string::npos)
        << *app->notice.text;
    if (c.refused.empty()) {
      EXPECT_EQ(app->notice.text->find(" failed: "), std::string::npos) << *app->notice.text;
    } else {
      EXPECT_EQ(app->notice.text->rfind(c.refused, 0), 0u) << *app->notice.text;
    }
  }
}

TEST_F(Editing, AFinishedPlacementKeepsTheToolOnlyWhenAsked) {
  open(1);
  for (const bool keep : {false, true}) {
    tools_of(*app).keep_tool_selected = keep;
    tools_of(*app).active_page_tool = folium_ui::PageTool::Snapshot;
    tools_of(*app).tool_finished = true;
    ASSERT_TRUE(app->apply_edit(Edit::RotatePages{{0}, 90}));
    EXPECT_FALSE(tools_of(*app).tool_finished);
    EXPECT_EQ(tools_of(*app).active_page_tool,
              keep ? folium_ui::PageTool::Snapshot : folium_ui::PageTool::None);
  }
  // Without a finished placement the tool stays.
  tools_of(*app).keep_tool_selected = false;
  ASSERT_TRUE(app->apply_edit(Edit::RotatePages{{0}, 90}));
  EXPECT_EQ(tools_of(*app).active_page_tool, folium_ui::PageTool::Snapshot);
}

TEST_F(Editing, ADragPreviewOutlivesOnlyMovesAndResizesOfItsOwnStamp) {
  ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                                 document(2, false, true), true));
  using folium_ui::drag_preview::Cache;
  using folium_ui::drag_preview::Key;
  using folium_ui::drag_preview::Layers;
  const auto generation = [&] { return app->session.get(view().doc)->generation; };
  const auto ready = [&] {
    fill().signature_drag = Cache{Key{generation(), 1, 0}, Layers{}, false, true, 2.0f};
  };
  struct Row {
    const char* what;
    Edit edit;
    bool without_layers;
    bool kept;
  };
  const Row rows[] = {
      {"its move", Edit::MoveAnnotation{1, 0, {5, 5}}, false, true},
      {"its resize", Edit::ResizeAnnotation{1, 0, {0, 0, 50, 50}}, false, true},
      {"another stamp's move", Edit::MoveAnnotation{1, 1, {5, 5}}, false, false},
      {"a move on another page", Edit::MoveAnnotation{0, 0, {5, 5}}, false, false},
      {"its move before the layers are ready", Edit::MoveAnnotation{1, 0, {5, 5}}, true, false},
      {"any other edit", Edit::RotatePages{{1}, 90}, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ready();
    if (row.without_layers) fill().signature_drag.layers.reset();
    ASSERT_TRUE(app->apply_edit(row.edit.clone()));
    const Cache& c = fill().signature_drag;
    if (row.kept) {
      ASSERT_TRUE(c.key);
      EXPECT_EQ(*c.key, (Key{generation(), 1, 0}));
      EXPECT_TRUE(c.layers && c.hold && c.ratio_known);
    } else {
      EXPECT_FALSE(c.key);
      EXPECT_FALSE(c.layers);
      EXPECT_FALSE(c.ratio_known);
    }
  }
  // A refused edit changes nothing.
  ready();
  const Cache before = fill().signature_drag;
  EXPECT_FALSE(app->apply_edit(
      Edit::MoveAnnotation{1, 0, {std::numeric_limits<double>::infinity(), 5}}));
  EXPECT_EQ(fill().signature_drag, before);
}

TEST_F(Editing, ANewCommentIsSelectedAndAnEmptyHighlightAsksForItsText) {
  open(3);
  using Shape = folium_annot::Shape;
  const Shape::TextMarkup highlight{folium_annot::MarkupKind::Highlight,
                                    {{72, 720, 200, 720, 72, 700, 200, 700}}};
  const Shape::Ink stroke{{{{100, 100}, {150, 150}, {200, 120}}}};
  const auto comment = [](Shape shape, std::uint32_t page, std::string contents) {
    folium_annot::NewAnnotation a;
    a.shape = std::move(shape);
    a.page = page;
    a.contents = std::move(contents);
    return Edit::AddAnnotation{a};
  };
  ASSERT_TRUE(app->apply_edit(comment(highlight, 1, "")));
  ASSERT_TRUE(app->apply_edit(comment(highlight, 1, "")));
  using Pair = std::pair<std::uint64_t, std::uint64_t>;
  EXPECT_EQ(view().selected_comment, Pair(1, 1));
  EXPECT_TRUE(comments().reveal_selection);
  EXPECT_EQ(comments().comment_entry, (folium_ui::comments::CommentEntry{1, 1, ""}));
  EXPECT_EQ(view().render.changed_pages, (std::vector<std::uint64_t>{1}));
  // Text already typed in the entry is kept; a note opens no entry.
  comments().comment_entry->text = "typed";
  ASSERT_TRUE(app->apply_edit(comment(highlight, 1, "")));
  EXPECT_EQ(comments().comment_entry->text, "typed");
  EXPECT_EQ(view().selected_comment, Pair(1, 2));
  // A second freehand stroke with the drawing tool selects nothing.
  tools_of(*app).comment_tool = "ink";
  ASSERT_TRUE(app->apply_edit(comment(stroke, 0, "")));
  EXPECT_FALSE(view().selected_comment);
  view().selected_comment = Pair(1, 0);
  ASSERT_TRUE(app->apply_edit(Edit::DeleteAnnotation{1, 0}));
  EXPECT_FALSE(view().selected_comment);
}

TEST_F(Editing, AFieldValueRepaintsOnlyItsPageWithoutXfa) {
  open(4, true);
  ASSERT_FALSE(app->session.get(view().doc)->info.fields.empty());
  ASSERT_EQ(app->session.get(view().doc)->info.fields[0].page, std::optional<std::size_t>(2));
  view().render.all_changed = false;
  ASSERT_TRUE(app->apply_edit(Edit::SetFieldValue{"name", {std::string("new")}}));
  EXPECT_FALSE(view().render.all_changed);
  EXPECT_EQ(view().render.changed_pages, std::vector<std::uint64_t>{2});
  EXPECT_EQ(view().render.changed_values,
            (std::vector<std::pair<std::string, std::uint64_t>>{{"name", 2}}));
}

TEST_F(Editing, AnXfaFormRepaintsEverythingAndUndrawableCharactersAreNamed) {
  open(4, true);
  app->session.get_mut(view().doc)->xfa_report = std::make_shared<const folium_xfa::Report>();
  view().render.all_changed = false;
  // The field's standard font has no Cyrillic.
  ASSERT_TRUE(app->apply_edit(Edit::SetFieldValue{"name", {std::string("caf\u0416")}}));
  EXPECT_TRUE(view().render.all_changed);
  EXPECT_TRUE(view().render.changed_pages.empty());
  EXPECT_EQ(app->notice.text,
            "This field's font can't draw “Ж” (U+0416), so Folium shows ? in its place. The value "
            "is saved, and other PDF viewers redraw the field from it.");
}

}  // namespace
