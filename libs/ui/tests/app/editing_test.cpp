// Applying edits through the application: refusals in the notification, what the view
// repaints and selects next, whether the tool stays, and what counts as unsaved work.

#include <gtest/gtest.h>

#include "edit_fakes.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include <tuple>
#include "folium/engine/session.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/annot/annot.hpp"

namespace {

using folium_engine::Edit;
using folium_ui::FoliumApp;
using Store = folium_cos::document::Document;

// A document of `pages` pages; with `field`, a text field "name" whose widget is on the
// page with index 2.
std::vector<std::uint8_t> document(int pages, bool field = false) {
  std::vector<std::string> objects{field ? "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields "
                                           "[" +
                                               std::to_string(3 + pages) + " 0 R] >> >>"
                                         : "<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) {
    std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]";
    if (field && i == 2) page += " /Annots [" + std::to_string(3 + pages) + " 0 R]";
    objects.push_back(page + " >>");
  }
  if (field)
    objects.push_back(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (old) /Rect [10 10 "
        "200 40] /P 5 0 R >>");
  const std::string s = folium_testing::write_pdf(objects);
  return {s.begin(), s.end()};
}

struct Editing : ::testing::Test {
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  void SetUp() override { folium_ui::testing::install_edit_fakes(app->session); }
  void open(int pages, bool field = false) {
    ASSERT_TRUE(
        app->opener->open_bytes_with_focus("doc.pdf", std::nullopt, document(pages, field), true));
  }
  folium_ui::canvas::DocView& view() { return app->tabs[*app->active_tab]->view; }
  auto& ops() { return app->session.features.edits.ops; }
  // Field values written straight into the field's dictionary; with `undrawn`, the field's
  // font lacks that letter and the session reports it.
  void fake_field_values(std::optional<char32_t> undrawn = std::nullopt) {
    ops()[Edit(Edit::SetFieldValue{}).index()] =
        [undrawn](Store& store, const Edit& e, folium_engine::EditCtx&,
                  const auto&) -> std::expected<void, std::string> {
      const auto& v = std::get<std::string>(e.get_if<Edit::SetFieldValue>()->value.value);
      (void)store.update_dict(7, 0, [&](folium_cos::object::Dict& d) {
        d.set("V", folium_cos::object::PdfString::text(v));
        if (undrawn) folium_fonts::set_undrawn_mark(d, *undrawn);
      });
      return {};
    };
  }
};

TEST_F(Editing, RefusedMovesOfObjectsSayWhatToDo) {
  open(1);
  const std::size_t move = Edit(Edit::MoveObjects{}).index();
  using K = folium_edit::EditErrorKind;
  const std::pair<K, std::string> cases[] = {
      {K::ClippingInGroup, "Text used as a clipping path cannot be moved with this selection."},
      {K::VerticalInGroup, "Vertical text cannot be moved with this selection."},
      {K::ObjectMoveTooLarge,
       "These objects could not be moved. Select them again and try a smaller move."},
  };
  for (const auto& [why, said] : cases) {
    ops()[move] = [why](Store&, const Edit&, folium_engine::EditCtx&,
                        const auto&) -> folium_engine::EditResult {
      return std::unexpected(folium_engine::EditError::Editing{folium_edit::EditError::refused(why)});
    };
    const auto before = app->session.get(view().doc)->generation;
    EXPECT_FALSE(app->apply_edit(Edit::MoveObjects{}));
    ASSERT_TRUE(app->notification);
    EXPECT_TRUE(app->notification->ends_with(" failed: " + said)) << *app->notification;
    EXPECT_EQ(app->session.get(view().doc)->generation, before);
    EXPECT_FALSE(view().all_changed);
  }
  // Other edits show the session's own words.
  ops()[0] = [](Store&, const Edit&, folium_engine::EditCtx&,
                const auto&) -> std::expected<void, std::string> {
    return std::unexpected(std::string("the stream is damaged"));
  };
  EXPECT_FALSE(app->apply_edit(Edit::RotatePages{{0}, 90}));
  EXPECT_TRUE(app->notification->starts_with("Rotate page failed: ")) << *app->notification;
  EXPECT_NE(app->notification->find("the stream is damaged"), std::string::npos);
  // Without a document tab nothing is applied and nothing is said.
  app->notification.reset();
  app->active_tab.reset();
  EXPECT_FALSE(app->apply_edit(Edit::RotatePages{{0}, 90}));
  EXPECT_FALSE(app->notification);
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
    EXPECT_TRUE(view().all_changed);
  }
  // Edits that do not make pages leave the selection alone.
  view().selected_pages = {4};
  ASSERT_TRUE(app->apply_edit(Edit::RotatePages{{4}, 90}));
  EXPECT_EQ(view().selected_pages, std::vector<std::uint64_t>{4});
  EXPECT_TRUE(app->has_unsaved_work(0));
  EXPECT_FALSE(app->has_unsaved_work(1));
}

// The bookmarks panel and the dialogs edit through the application as every screen does:
// the view is repainted and its page selection kept in step, and a refusal still reads as
// the screen said it before, the reason alone.
TEST_F(Editing, ThePanelsAndDialogsEditThroughTheApplication) {
  open(10);
  struct Case {
    const char* name;
    std::size_t op;
    std::function<bool(FoliumApp&)> run;
    std::vector<std::uint64_t> selected;
  };
  const auto add_bookmark = [](FoliumApp& a) {
    folium_ui::panels::bookmark_action(
        a, folium_ui::panels::BmAction{folium_ui::panels::BmAction::Kind::Add, {}, {}});
    return a.inspector.renaming.has_value();
  };
  const auto dialog_deletes = [](FoliumApp& a) {
    return folium_ui::dialogs::services(a).apply_edit(Edit::DeletePages{{1}});
  };
  const Case cases[] = {
      {"bookmark added", Edit(Edit::AddBookmark{}).index(), add_bookmark, {4}},
      {"dialog deletes a page", Edit(Edit::DeletePages{}).index(), dialog_deletes, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ops()[c.op] = [](Store& store, const Edit&, folium_engine::EditCtx&,
                     const auto&) -> std::expected<void, std::string> {
      folium_engine::fakes::set_info(store, "Subject", "edited");
      return {};
    };
    app->inspector.renaming.reset();
    view().all_changed = false;
    view().selected_pages = {4};
    const auto before = app->session.get(view().doc)->generation;
    EXPECT_TRUE(c.run(*app));
    EXPECT_EQ(app->session.get(view().doc)->generation, before + 1);
    EXPECT_TRUE(view().all_changed);
    EXPECT_EQ(view().selected_pages, c.selected);
    // Refused: nothing changes, and the notice is the session's reason without a label.
    ops()[c.op] = [](Store&, const Edit&, folium_engine::EditCtx&,
                     const auto&) -> std::expected<void, std::string> {
      return std::unexpected(std::string("the stream is damaged"));
    };
    app->notification.reset();
    app->inspector.renaming.reset();
    view().all_changed = false;
    EXPECT_FALSE(c.run(*app));
    EXPECT_EQ(app->session.get(view().doc)->generation, before + 1);
    EXPECT_FALSE(view().all_changed);
    ASSERT_TRUE(app->notification);
    EXPECT_NE(app->notification->find("the stream is damaged"), std::string::npos);
    EXPECT_EQ(app->notification->find(" failed: "), std::string::npos) << *app->notification;
  }
}

TEST_F(Editing, AFinishedPlacementKeepsTheToolOnlyWhenAsked) {
  open(1);
  for (const bool keep : {false, true}) {
    app->keep_tool_selected = keep;
    app->active_page_tool = folium_ui::PageTool::Snapshot;
    view().tool_finished = true;
    ASSERT_TRUE(app->apply_edit(Edit::RotatePages{{0}, 90}));
    EXPECT_FALSE(view().tool_finished);
    EXPECT_EQ(app->active_page_tool,
              keep ? folium_ui::PageTool::Snapshot : folium_ui::PageTool::None);
  }
  // Without a finished placement the tool stays.
  app->keep_tool_selected = false;
  ASSERT_TRUE(app->apply_edit(Edit::RotatePages{{0}, 90}));
  EXPECT_EQ(app->active_page_tool, folium_ui::PageTool::Snapshot);
}

TEST_F(Editing, ADragPreviewOutlivesOnlyMovesAndResizesOfItsOwnStamp) {
  open(2);
  for (const Edit& e : {Edit(Edit::MoveAnnotation{}), Edit(Edit::ResizeAnnotation{})})
    ops()[e.index()] = [](Store& store, const Edit&, folium_engine::EditCtx&,
                          const auto&) -> std::expected<void, std::string> {
      folium_engine::fakes::set_info(store, "Subject", "moved");
      return {};
    };
  using folium_ui::drag_preview::Cache;
  using folium_ui::drag_preview::Key;
  using folium_ui::drag_preview::Layers;
  const auto generation = [&] { return app->session.get(view().doc)->generation; };
  const auto ready = [&] {
    view().signature_drag = Cache{Key{generation(), 1, 0}, Layers{}, false, true, 2.0f};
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
    if (row.without_layers) view().signature_drag.layers.reset();
    ASSERT_TRUE(app->apply_edit(row.edit.clone()));
    const Cache& c = view().signature_drag;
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
  const Cache before = view().signature_drag;
  ops()[Edit(Edit::MoveAnnotation{}).index()] =
      [](Store&, const Edit&, folium_engine::EditCtx&,
         const auto&) -> std::expected<void, std::string> {
    return std::unexpected(std::string("no"));
  };
  EXPECT_FALSE(app->apply_edit(Edit::MoveAnnotation{1, 0, {5, 5}}));
  EXPECT_EQ(view().signature_drag, before);
}

TEST_F(Editing, ANewCommentIsSelectedAndAnEmptyHighlightAsksForItsText) {
  open(3);
  ops()[Edit(Edit::AddAnnotation{}).index()] = [](Store& store, const Edit& e,
                                                  folium_engine::EditCtx&,
                                                  const auto&) -> std::expected<void, std::string> {
    const auto& a = e.get_if<Edit::AddAnnotation>()->annotation;
    folium_engine::fakes::add_annotation(store, a.page, "Highlight", a.contents);
    return {};
  };
  ops()[Edit(Edit::DeleteAnnotation{}).index()] =
      [](Store& store, const Edit&, folium_engine::EditCtx&,
         const auto&) -> std::expected<void, std::string> {
    folium_engine::fakes::set_info(store, "Subject", "deleted");
    return {};
  };
  using Shape = folium_annot::Shape;
  const auto comment = [](Shape shape, std::uint32_t page, std::string contents) {
    folium_annot::NewAnnotation a;
    a.shape = std::move(shape);
    a.page = page;
    a.contents = std::move(contents);
    return Edit::AddAnnotation{a};
  };
  ASSERT_TRUE(app->apply_edit(comment(Shape::TextMarkup{}, 1, "")));
  ASSERT_TRUE(app->apply_edit(comment(Shape::TextMarkup{}, 1, "")));
  using Pair = std::pair<std::uint64_t, std::uint64_t>;
  EXPECT_EQ(view().selected_comment, Pair(1, 1));
  EXPECT_TRUE(view().reveal_selection);
  EXPECT_EQ(view().comment_entry, (folium_ui::canvas::DocView::CommentEntry{1, 1, ""}));
  EXPECT_EQ(view().changed_pages, (std::vector<std::uint64_t>{1}));
  // Text already typed in the entry is kept; a note opens no entry.
  view().comment_entry->text = "typed";
  ASSERT_TRUE(app->apply_edit(comment(Shape::TextMarkup{}, 1, "")));
  EXPECT_EQ(view().comment_entry->text, "typed");
  EXPECT_EQ(view().selected_comment, Pair(1, 2));
  // A second freehand stroke with the drawing tool selects nothing.
  app->comment_tool = "ink";
  ASSERT_TRUE(app->apply_edit(comment(Shape::Ink{}, 0, "")));
  EXPECT_FALSE(view().selected_comment);
  view().selected_comment = Pair(1, 0);
  ASSERT_TRUE(app->apply_edit(Edit::DeleteAnnotation{1, 0}));
  EXPECT_FALSE(view().selected_comment);
}

TEST_F(Editing, AFieldValueRepaintsOnlyItsPageWithoutXfa) {
  open(4, true);
  ASSERT_FALSE(app->session.get(view().doc)->info.fields.empty());
  ASSERT_EQ(app->session.get(view().doc)->info.fields[0].page, std::optional<std::size_t>(2));
  fake_field_values();
  view().all_changed = false;
  ASSERT_TRUE(app->apply_edit(Edit::SetFieldValue{"name", {std::string("new")}}));
  EXPECT_FALSE(view().all_changed);
  EXPECT_EQ(view().changed_pages, std::vector<std::uint64_t>{2});
  EXPECT_EQ(view().changed_values,
            (std::vector<std::pair<std::string, std::uint64_t>>{{"name", 2}}));
}

TEST_F(Editing, AnXfaFormRepaintsEverythingAndUndrawableCharactersAreNamed) {
  open(4, true);
  fake_field_values(U'\u00e9');
  app->session.get_mut(view().doc)->xfa_report = folium_xfa::Report{};
  view().all_changed = false;
  ASSERT_TRUE(app->apply_edit(Edit::SetFieldValue{"name", {std::string("café")}}));
  EXPECT_TRUE(view().all_changed);
  EXPECT_TRUE(view().changed_pages.empty());
  EXPECT_EQ(app->notification,
            "This field's font can't draw “é” (U+00E9), so Folium shows ? in its place. The value "
            "is saved, and other PDF viewers redraw the field from it.");
}

}  // namespace
