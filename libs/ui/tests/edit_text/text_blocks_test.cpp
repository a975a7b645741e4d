// The text blocks of a page under "Edit text & images": outlines on a page that may be
// changed, width drags that stop at the narrowest box, no edges on a turned page, drags
// that make no edit, and the line editor a click opens (its width and font size).

#include <gtest/gtest.h>

#include "../canvas/surface_fixture.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/edit_text/edit_view.hpp"
#include "folium/ui/edit_text/text_blocks.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "test_names.hpp"

// Named, not anonymous: the screen tests are compiled in batches.
namespace edit_text_blocks_test {

using namespace edit_text_test_names;
using namespace folium_ui::canvas;
using namespace folium_ui::edit_text_ui;

constexpr loom_ui::gui::Color kBlue35{7, 40, 81, 89};

// A 612 × 792 page: a one-line block at the top, a two-line paragraph lower down.
std::vector<std::uint8_t> two_blocks() {
  const std::string content =
      "BT /F1 12 Tf 72 700 Td (First line of text) Tj ET "
      "BT /F1 12 Tf 72 500 Td 14 TL (Paragraph line one) Tj T* (and line two) Tj ET";
  const std::string s = folium_testing::helvetica_page_pdf(content);
  return {s.begin(), s.end()};
}

// The page shown at `scale` px per point with its top left at (100, 100), under the tool.
struct EditTextBlocks : ::testing::Test {
  Harness h{{1200, 1000}};
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  Placement placement;
  SurfaceInput in;
  std::vector<TextBlock> blocks;
  DocView view;
  // The tab's record the edit tool keeps, which the page steps reach through the routing.
  folium_ui::edit_text_ui::EditView edit_tools;

  void SetUp() override {
    app->prefs.language = "en";
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus("blocks.pdf", std::nullopt, two_blocks(), true));
    blocks = doc().text_blocks(0);
    ASSERT_EQ(blocks.size(), 2U);
    ASSERT_EQ(blocks[0].rows.size(), 1U);
    ASSERT_EQ(blocks[1].rows.size(), 2U);
    show_at(1);
  }
  const folium_engine::Document& doc() { return *app->session.get(app->tabs[*app->active_tab]->view.doc); }
  float scale = 1;
  void show_at(float s) {
    scale = s;
    placement.rects = {{100, 100, 100 + 612 * s, 100 + 792 * s}};
    placement.shown = {0};
    in = folium_ui::testing::edit_text_input(placement, doc(), 1);
    in.route.edit_tools = &edit_tools;
  }
  // The block's screen box as the page shows it (after a frame).
  Rect box(std::size_t i) {
    run();
    for (const auto& [page, xform] : view.drawn.page_xforms)
      if (page == 0) return block_screen_box(xform, doc().info.pages, 0, blocks[i]);
    ADD_FAILURE() << "page 0 not shown";
    return {};
  }
  void run() {
    folium_ui::testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) { (void)page_surface(ui, in, view); });
  }
  folium_ui::testing::Painted painted() {
    folium_ui::testing::Painted shown;
    folium_ui::testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) {
      shown = folium_ui::testing::painted_by(ui, [&] { (void)page_surface(ui, in, view); });
    });
    return shown;
  }
  void press_at(Vec2 from, Vec2 to) {
    folium_ui::testing::press_and_move_over_frames(h, folium_ui::testing::straight(from, to),
                                                   [&] { run(); });
  }
  void drag(Vec2 from, Vec2 to) {
    press_at(from, to);
    h.release();
    run();
  }
  void click(Vec2 at) {
    folium_ui::testing::click_over_frames(h, at, [&] { run(); });
  }
};

TEST_F(EditTextBlocks, OutlinedOnlyWhereTheDocumentMayChange) {
  h.move({20, 20});  // off the page
  run();
  EXPECT_TRUE(painted().has(kBlue35));
  EXPECT_EQ(edit_tools.text_blocks.cache.size(), 1U);
  in.route.permissions.may_modify = false;
  edit_tools.text_blocks.cache.clear();
  EXPECT_FALSE(painted().has(kBlue35));
  EXPECT_TRUE(edit_tools.text_blocks.cache.empty());
  // The editor does not open on a protected page.
  const Rect b = box(0);
  click({(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
  EXPECT_FALSE(edit_tools.line_editor);
  // On an upright page the pointer on an edge shows the resize arrow, inside the text beam.
  in.route.permissions.may_modify = true;
  h.move({b.x1 - 1, (b.y0 + b.y1) / 2});
  run();
  EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::ResizeHorizontal);
  h.move({(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
  run();
  EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::Text);
}

TEST(BlockGeometry, DragsAndHandles) {
  const Rect box{100, 100, 200, 120};
  const struct {
    const char* what;
    LineGrab grab;
    float dx, dy;
    Rect want;
  } cases[] = {
      {"the body moves both ways", LineGrab::Body, 10, -5, {110, 95, 210, 115}},
      {"the right edge widens", LineGrab::RightEdge, 30, 9, {100, 100, 230, 120}},
      {"the right edge stops 12 px from the left", LineGrab::RightEdge, -500, 0, {100, 100, 112, 120}},
      {"the left edge cannot pass right - 12", LineGrab::LeftEdge, 500, 0, {188, 100, 200, 120}},
      {"the left edge widens", LineGrab::LeftEdge, -20, 3, {80, 100, 200, 120}},
  };
  for (const auto& c : cases) EXPECT_EQ(dragged_box(box, c.grab, c.dx, c.dy), c.want) << c.what;
  // Handles: 7 px wide on the edges, half the box tall within 14..28 px, centred.
  const struct {
    float height, want;
  } heights[] = {{20, 14}, {40, 20}, {100, 28}};
  for (const auto& c : heights) {
    const auto hs = edge_handles({100, 100, 200, 100 + c.height});
    EXPECT_FLOAT_EQ(hs[0].x0, 96.5f);
    EXPECT_FLOAT_EQ(hs[1].x1, 203.5f);
    EXPECT_FLOAT_EQ(hs[0].y1 - hs[0].y0, c.want) << c.height;
    EXPECT_FLOAT_EQ((hs[1].y0 + hs[1].y1) / 2, 100 + c.height / 2);
  }
  for (const auto& [rotation, allowed] :
       {std::pair{0, true}, std::pair{90, false}, std::pair{180, true}, std::pair{270, false}})
    EXPECT_EQ(edges_allowed(static_cast<std::uint16_t>(rotation)), allowed) << rotation;
}

TEST_F(EditTextBlocks, WidthDragStopsAtTheNarrowestBox) {
  const Rect b = box(0);
  const float mid = (b.y0 + b.y1) / 2;
  drag({b.x1, mid}, {b.x0 - 200, mid});
  ASSERT_TRUE(view.queued_edit);
  const auto* rewrite = view.queued_edit->get_if<Edit::RewriteBlock>();
  ASSERT_TRUE(rewrite);
  EXPECT_EQ(rewrite->text, blocks[0].text);
  ASSERT_TRUE(rewrite->style.width);
  // The screen box shrinks to 12 px; the text's width follows by the same amount.
  const double text_width = blocks[0].bbox[2] - blocks[0].bbox[0];
  EXPECT_NEAR(*rewrite->style.width, text_width + (12 - (b.x1 - b.x0)), 1e-3);
  EXPECT_FALSE(rewrite->style.offset);
  EXPECT_FALSE(edit_tools.text_blocks.drag);
  view.queued_edit.reset();
  // The body moves by the pointer's travel in user units (y up).
  drag({(b.x0 + b.x1) / 2, mid}, {(b.x0 + b.x1) / 2 + 30, mid + 40});
  ASSERT_TRUE(view.queued_edit);
  const auto* move = view.queued_edit->get_if<Edit::MoveObjects>();
  ASSERT_TRUE(move);
  EXPECT_EQ(view.queued_edit->label().text(), "Move object");
  EXPECT_NEAR(move->offset[0], 30, 1e-3);
  EXPECT_NEAR(move->offset[1], -40, 1e-3);
}

TEST_F(EditTextBlocks, DragsThatMakeNoEdit) {
  const Rect b = box(0);
  const Vec2 mid{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
  // Dragged away and released where it started.
  press_at(mid, {mid.x + 40, mid.y + 10});
  ASSERT_TRUE(edit_tools.text_blocks.drag);
  h.move(mid);
  run();
  h.release();
  run();
  EXPECT_FALSE(view.queued_edit);
  EXPECT_FALSE(edit_tools.line_editor);
  EXPECT_FALSE(edit_tools.text_blocks.drag);
  // The document changed during the drag: it is dropped.
  press_at(mid, {mid.x + 50, mid.y});
  ASSERT_TRUE(edit_tools.text_blocks.drag);
  in.route.revision = 2;
  run();
  EXPECT_FALSE(edit_tools.text_blocks.drag);
  h.release();
  run();
  EXPECT_FALSE(view.queued_edit);
}

TEST_F(EditTextBlocks, OnATurnedPageTheEdgesOnlyMove) {
  view.view_rotation = 90;
  // The turned page: 792 wide and 612 tall on screen.
  placement.rects = {{100, 100, 100 + 792, 100 + 612}};
  const Rect turned = box(0);
  for (const auto& [page, xform] : view.drawn.page_xforms) EXPECT_EQ(xform.rotation % 180, 90);
  // Taller than wide: the line runs down the screen.
  EXPECT_GT(turned.y1 - turned.y0, turned.x1 - turned.x0);
  const Vec2 edge{turned.x1 - 1, (turned.y0 + turned.y1) / 2};
  h.move(edge);
  run();
  EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::Text);  // no edge
  drag(edge, {edge.x + 20, edge.y});
  ASSERT_TRUE(view.queued_edit);
  EXPECT_TRUE(view.queued_edit->get_if<Edit::MoveObjects>());
}

TEST_F(EditTextBlocks, AClickOpensTheEditor) {
  // A one-line block reaches 6 px short of the page's right edge.
  const Rect one = box(0);
  EXPECT_NEAR(one.x0, 100 + blocks[0].bbox[0] - 2, 1e-3);
  click({(one.x0 + one.x1) / 2, (one.y0 + one.y1) / 2});
  ASSERT_TRUE(edit_tools.line_editor);
  EXPECT_EQ(edit_tools.line_editor->block, 0U);
  EXPECT_EQ(edit_tools.line_editor->text, blocks[0].text);
  EXPECT_FALSE(edit_tools.line_editor->multi_line);
  EXPECT_NEAR(edit_tools.line_editor->screen_box.x0, one.x0, 1e-3);
  EXPECT_NEAR(edit_tools.line_editor->wrap_width, (100 + 612 - 6) - one.x0, 1e-3);
  // The open block is not outlined; another click replaces the editor.
  const Rect two = box(1);
  click({(two.x0 + two.x1) / 2, (two.y0 + two.y1) / 2});
  ASSERT_TRUE(edit_tools.line_editor);
  EXPECT_EQ(edit_tools.line_editor->block, 1U);
  EXPECT_TRUE(edit_tools.line_editor->multi_line);
  EXPECT_NEAR(edit_tools.line_editor->wrap_width, two.x1 - two.x0, 1e-3);
  // The font size stays within 8..72 px whatever the zoom.
  for (const auto& [zoom, lo, hi] : {std::tuple{0.2f, 8.0f, 8.0f}, std::tuple{1.0f, 8.0f, 72.0f},
                                     std::tuple{7.0f, 72.0f, 72.0f}}) {
    edit_tools.line_editor.reset();
    show_at(zoom);
    const Rect b = box(0);
    click({(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
    ASSERT_TRUE(edit_tools.line_editor) << zoom;
    EXPECT_GE(edit_tools.line_editor->display_size, lo) << zoom;
    EXPECT_LE(edit_tools.line_editor->display_size, hi) << zoom;
  }
}

TEST_F(EditTextBlocks, TheHostAppliesWhenTheFocusLeavesForThePagesOnly) {
  const Rect one = box(0);
  click({(one.x0 + one.x1) / 2, (one.y0 + one.y1) / 2});
  ASSERT_TRUE(edit_tools.line_editor);
  const Rect pages_area{0, 0, 1000, 800};
  const auto host = [&] {
    folium_ui::testing::frame(h, 0, [&](loom_ui::gui::Ui&) {
      show_line_editor(h.ctx(), view, edit_tools, doc().info.pages, pages_area);
    });
  };
  for (int i = 0; i < 3; ++i) host();
  ASSERT_TRUE(h.ctx().registry().find(folium_ui::Role::TextField, "Edit text"));
  // Placed over its block at the page's scale.
  EXPECT_NEAR(edit_tools.line_editor->screen_box.x0, one.x0 + 2, 1e-3);
  loom_ui::gui::InputEvent ev;
  ev.kind = loom_ui::gui::InputEvent::Kind::Text;
  ev.codepoint = U'!';
  h.ctx().input().push(ev);
  host();
  ASSERT_TRUE(edit_tools.line_editor);
  const std::string typed = edit_tools.line_editor->text;
  EXPECT_NE(typed, blocks[0].text);
  // A press on the panels beside the pages keeps the editor open.
  const auto press_and_leave = [&](Vec2 at) {
    h.move(at);
    h.press();
    h.ctx().surrender_focus();
    host();
    h.release();
    host();
  };
  press_and_leave({1100, 900});
  ASSERT_TRUE(edit_tools.line_editor);
  EXPECT_FALSE(view.queued_edit);
  // Back in the editor, a press elsewhere on the pages applies it as one edit.
  edit_tools.line_editor->focus_pending = true;
  for (int i = 0; i < 3; ++i) host();
  ASSERT_TRUE(h.ctx().focused());
  press_and_leave({900, 700});
  EXPECT_FALSE(edit_tools.line_editor);
  ASSERT_TRUE(view.queued_edit);
  const auto* rewrite = view.queued_edit->get_if<Edit::RewriteBlock>();
  ASSERT_TRUE(rewrite);
  EXPECT_EQ(rewrite->text, typed);
  EXPECT_EQ(rewrite->block, 0U);
}

}  // namespace edit_text_blocks_test
