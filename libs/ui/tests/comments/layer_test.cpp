// The comment layer on the page surface without a window: each tool's gesture, selecting,
// moving and resizing, the secondary click, and the overlays' pixels.

#include <gtest/gtest.h>

#include "folium/engine/edit.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/comments/layer.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/doc_view.hpp"
#include "canvas/surface_fixture.hpp"
#include "comments/comment_fixture.hpp"
#include "ui_harness.hpp"
#include "screen_names.hpp"

namespace {

using folium_render::inspect::Annotation;
using namespace screen_test_names;
using folium_ui::canvas::QuickTool;
using folium_ui::comments::CommentTool;
using loom_ui::gui::Vec2;
namespace comments = folium_ui::comments;
namespace canvas = folium_ui::canvas;

// One 300 × 300 point page at (100, 100) on the screen, one pixel per point: user point
// (x, y) is screen (100 + x, 400 - y).
struct CommentPages : folium_ui::testing::ShownPages {
  folium_ui::testing::Harness h{{1000, 800}};
  std::vector<Annotation> annotations;
  canvas::DocView view;
  // The tab's record of the comment tools, which the application keeps beside the view.
  comments::CommentView tools;
  // The default preferences supply the styles the tests compare with: the rectangle test expects
  // red 0.89, 0.13, 0.13 and width 2 without setting either.
  comments::CommentPrefs prefs = comments::CommentPrefs::make_default();
  double now = 0;
  std::optional<folium_ui::testing::Painted> painted;
  CommentPages() : ShownPages({{100, 100, 400, 400}}, 300, 300) {
    // The route keeps the addresses of this fixture's own members, so a copied or moved fixture
    // would still point at the old one. Tests build it in place.
    in.route.comment_prefs = &prefs;
    in.route.annotations = &annotations;
    in.route.comment_tools = &tools;
    in.origin = {0, 0};
    in.content_size = {1000, 800};
    prefs.author = "Ana";
  }
  void tool(CommentTool t) { in.route.tool = QuickTool::of(t); }
  // Moves the clock on, hands the same time to the surface and to the frame, and replaces
  // `painted`, so colours read afterwards belong to the latest frame alone.
  void run(double step = 0.016) {
    now += step;
    in.now = now;
    folium_ui::testing::frame(h, now, [&](loom_ui::gui::Ui& ui) {
      painted = folium_ui::testing::painted_by(ui, [&] { canvas::page_surface(ui, in, view); });
    });
  }
  // Only queues the event; the surface sees it in the next run(), so a press and its release need
  // a run() between them to count as two steps.
  void press() { h.ctx().input().push({InputEvent::Kind::MouseButton, {}, 0, true}); }
  void release() { h.ctx().input().push({InputEvent::Kind::MouseButton, {}, 0, false}); }
  void click(Vec2 p) {
    folium_ui::testing::click_over_frames(h, p, [&] { run(); });
    now += 1;  // the next click is not a double click
  }
  void drag(Vec2 from, Vec2 to, int steps = 4) {
    folium_ui::testing::drag_over_frames(h, folium_ui::testing::straight(from, to), [&] { run(); },
                                         steps);
  }
  // Null when no edit is queued and also when the queued edit is of another kind, so a null result
  // does not by itself mean that nothing happened.
  const folium_engine::Edit::AddAnnotation* added() const {
    return view.queued_edit ? view.queued_edit->get_if<folium_engine::Edit::AddAnnotation>()
                            : nullptr;
  }
  // `index` is the comment's own number, not its place in the vector: the selection test adds 3
  // first and expects the selection to report 3. Write through the reference before the next add,
  // which may move the elements.
  Annotation& add(std::string subtype, std::array<float, 4> rect, std::size_t index) {
    return comment_fixture::add_comment(annotations, std::move(subtype), rect, index);
  }
};

TEST(CommentLayer, RectangleDragMakesARectangleInItsStyle) {
  struct Case {
    Vec2 from, to;
    bool made;
  };
  // The first drag is 100 by 70 pixels. The second is 1 pixel wide and makes nothing despite its
  // height of 70; the third starts at (50, 50), off the page, and makes nothing although it ends
  // on it.
  for (const auto c : {Case{{150, 150}, {250, 220}, true}, Case{{150, 150}, {151, 220}, false},
                       Case{{50, 50}, {250, 220}, false}}) {
    CommentPages s;
    s.tool(CommentTool::Square);
    s.drag(c.from, c.to);
    ASSERT_EQ(s.added() != nullptr, c.made) << c.from.x;
    // The gesture must be over after a refused drag too, or the next press would find a stale one.
    EXPECT_FALSE(s.tools.gesture);
    if (!c.made) continue;
    const auto* rect = s.added()->annotation.shape.get<folium_annot::Shape::Rectangle>();
    ASSERT_NE(rect, nullptr);
    // The result is left, bottom, right, top in user space. The vertical axis flips: screen 220
    // becomes 400 - 220 = 180, the bottom, and screen 150 becomes 250, the top.
    EXPECT_NEAR((*rect).rect[0], 50, 1e-3);
    EXPECT_NEAR((*rect).rect[1], 180, 1e-3);
    EXPECT_NEAR((*rect).rect[2], 150, 1e-3);
    EXPECT_NEAR((*rect).rect[3], 250, 1e-3);
    EXPECT_EQ(s.added()->annotation.color, (comments::Rgb{0.89, 0.13, 0.13}));
    EXPECT_EQ(s.added()->annotation.width, 2);
    EXPECT_EQ(s.added()->annotation.author, "Ana");
  }
}

TEST(CommentLayer, InkKeepsPointsOneAndAHalfApartAndFollowsThePageEdge) {
  CommentPages s;
  s.tool(CommentTool::Ink);
  s.h.move({150, 150});
  s.run();
  s.press();
  s.run();
  // The drag starts 3 pixels out; then 154.5 is 1 from the last point, 155.1 is 1.6 from
  // it, and 500 is clamped to the page's edge at 400.
  for (const Vec2 p : {Vec2{151, 150}, Vec2{153.5f, 150}, Vec2{154.5f, 150}, Vec2{155.1f, 150},
                       Vec2{500, 150}}) {
    s.h.move(p);
    s.run();
  }
  ASSERT_TRUE(s.tools.gesture);
  // Read before the release, because the release ends the gesture. The first point is the press at
  // 150 (50 on the page), although the drag began only at 153.5; the move to 151 left no point.
  const auto& points = s.tools.gesture->get<comments::Gesture::Draw>()->points;
  ASSERT_EQ(points.size(), 4u);
  EXPECT_NEAR(points[0][0], 50, 1e-3);
  EXPECT_NEAR(points[1][0], 53.5, 1e-3);
  EXPECT_NEAR(points[2][0], 55.1, 1e-3);
  EXPECT_NEAR(points[3][0], 300, 1e-3);
  s.release();
  s.run();
  ASSERT_NE(s.added(), nullptr);
  // The release happens at the last point's position and must not add a fifth.
  EXPECT_EQ(s.added()->annotation.shape.get<folium_annot::Shape::Ink>()->strokes.front().size(), 4u);
}

TEST(CommentLayer, PolygonClosesOnItsFirstVertex) {
  CommentPages s;
  s.tool(CommentTool::Polygon);
  s.click({150, 150});
  s.click({250, 150});
  // Within 6 px of the first vertex with two vertices: a third vertex, not a close.
  s.click({153, 152});
  ASSERT_TRUE(s.tools.gesture);
  EXPECT_EQ(s.tools.gesture->get<comments::Gesture::Draw>()->points.size(), 3u);
  s.click({200, 250});
  EXPECT_EQ(s.tools.gesture->get<comments::Gesture::Draw>()->points.size(), 4u);
  // (154, 154) lies about 5.7 pixels from the first vertex, inside the 6 pixel reach, and there
  // are enough vertices by now, so this click closes the shape and is not stored: the polygon
  // keeps four points.
  s.click({154, 154});
  EXPECT_FALSE(s.tools.gesture);
  ASSERT_NE(s.added(), nullptr);
  const auto* polygon = s.added()->annotation.shape.get<folium_annot::Shape::Polygon>();
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->points.size(), 4u);
}

TEST(CommentLayer, ClickToolsOpenTheComposerOrAskForAFile) {
  struct Case {
    CommentTool tool;
    std::optional<comments::Composer::Kind> kind;
  };
  for (const auto c : {Case{CommentTool::Note, comments::Composer::Kind::Note},
                       Case{CommentTool::FreeText, comments::Composer::Kind::TextBox},
                       Case{CommentTool::Caret, comments::Composer::Kind::Insert},
                       Case{CommentTool::Attach, std::nullopt}}) {
    CommentPages s;
    s.tool(c.tool);
    // A planted selection, to show that a click with one of these tools drops it.
    s.view.selected_comment = std::pair<std::uint64_t, std::uint64_t>{0, 1};
    s.click({130, 350});
    EXPECT_FALSE(s.view.selected_comment);
    if (c.kind) {
      ASSERT_TRUE(s.tools.composer) << comments::command(c.tool);
      EXPECT_EQ(s.tools.composer->kind, *c.kind);
      EXPECT_NEAR(s.tools.composer->anchor.first, 30, 1e-3);
      EXPECT_NEAR(s.tools.composer->anchor.second, 50, 1e-3);
      EXPECT_TRUE(s.tools.composer->focus);
      if (c.tool == CommentTool::Caret) {
        EXPECT_EQ(s.tools.composer->height, 8);
      }
    } else {
      ASSERT_TRUE(s.tools.attach_request);
      EXPECT_NEAR(s.tools.attach_request->second[0], 30, 1e-3);
    }
  }
  // A callout needs a drag of 8 points.
  CommentPages s;
  s.tool(CommentTool::Callout);
  s.drag({150, 150}, {155, 150});
  EXPECT_FALSE(s.tools.composer);
  // About 58 pixels long, so it counts. The tip stays where the drag began (150 - 100 = 50) and
  // the text box is anchored where it ended (200 - 100 = 100).
  s.drag({150, 150}, {200, 120});
  ASSERT_TRUE(s.tools.composer);
  EXPECT_EQ(s.tools.composer->kind, comments::Composer::Kind::Callout);
  EXPECT_NEAR(s.tools.composer->tip.first, 50, 1e-3);
  EXPECT_NEAR(s.tools.composer->anchor.first, 100, 1e-3);
}

TEST(CommentLayer, EraserRubsOneBatch) {
  CommentPages s;
  s.add("Ink", {40, 240, 60, 260}, 2);
  s.add("Ink", {40, 240, 60, 260}, 7);
  s.tool(CommentTool::Eraser);
  // Both comments cover screen (140, 140) to (160, 160), one on top of the other. The drag spends
  // several frames over them, yet the batch must hold one edit for each.
  s.drag({145, 150}, {160, 150});
  ASSERT_TRUE(s.view.queued_edit);
  const auto* batch = s.view.queued_edit->get_if<folium_engine::Edit::Batch>();
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->edits.size(), 2u);
}

TEST(CommentLayer, SelectMovesAndResizesButNotMarkup) {
  CommentPages s;
  s.add("Square", {50, 200, 100, 250}, 3);  // screen (150, 150)-(200, 200)
  auto& mark = s.add("Highlight", {150, 50, 250, 60}, 4);
  // Corner order is top left, top right, bottom left, bottom right. On the screen the mark covers
  // (250, 340) to (350, 350).
  mark.quad_points = {{150, 60, 250, 60, 150, 50, 250, 50}};
  s.click({170, 170});
  ASSERT_TRUE(s.view.selected_comment);
  EXPECT_EQ(s.view.selected_comment->second, 3u);
  // A drag on the comment moves it by the pointer's travel.
  s.drag({170, 170}, {190, 160});
  ASSERT_TRUE(s.view.queued_edit);
  const auto* move = s.view.queued_edit->get_if<folium_engine::Edit::MoveAnnotation>();
  ASSERT_NE(move, nullptr);
  EXPECT_NEAR(move->offset[0], 20, 1e-3);
  // The pointer went up from 170 to 160, which is plus 10 in user space.
  EXPECT_NEAR(move->offset[1], 10, 1e-3);
  // The bottom-right handle resizes.
  s.view.queued_edit.reset();
  // The fixture does not apply queued edits, so the square is still at its first place and its
  // bottom-right handle is still at (200, 200). The right edge becomes 230 - 100 = 130 and the
  // bottom 400 - 240 = 160.
  s.drag({200, 200}, {230, 240});
  ASSERT_TRUE(s.view.queued_edit);
  const auto* size = s.view.queued_edit->get_if<folium_engine::Edit::ResizeAnnotation>();
  ASSERT_NE(size, nullptr);
  EXPECT_NEAR(size->rect[2], 130, 1e-3);
  EXPECT_NEAR(size->rect[1], 160, 1e-3);
  // A highlight is selected by a click and never moved.
  s.view.queued_edit.reset();
  s.click({300, 345});
  EXPECT_EQ(s.view.selected_comment->second, 4u);
  s.drag({300, 345}, {360, 300});
  EXPECT_FALSE(s.view.queued_edit);
  // A secondary click on an empty spot records the point and drops the selection.
  s.h.move({350, 150});
  s.run();
  // Button 1 is the secondary one; press() and release() send button 0.
  s.h.ctx().input().push({InputEvent::Kind::MouseButton, {}, 1, true});
  s.run();
  s.h.ctx().input().push({InputEvent::Kind::MouseButton, {}, 1, false});
  s.run();
  EXPECT_FALSE(s.view.selected_comment);
  ASSERT_TRUE(s.tools.menu_anchor);
  EXPECT_NEAR(s.tools.menu_anchor->second[0], 250, 1e-3);
}

TEST(CommentOverlays, FramesHandlesAndPreviewColours) {
  CommentPages s;
  s.add("Square", {50, 200, 100, 250}, 3);  // screen (150, 150)-(200, 200)
  s.h.move({170, 170});
  s.run();
  s.run();
  ASSERT_TRUE(s.painted->has(comments::kHoverBlue));
  const auto hover = s.painted->bounds_of(comments::kHoverBlue);
  // The hover frame lies 3 pixels outside the square: 150 - 3 = 147 and 200 + 3 = 203.
  EXPECT_NEAR(hover.x0, 147, 1.01);
  EXPECT_NEAR(hover.x1, 203, 1.01);
  s.click({170, 170});
  s.run();
  // The pointer has not left the square, so it is the selection that puts the hover frame out.
  EXPECT_FALSE(s.painted->has(comments::kHoverBlue));
  ASSERT_TRUE(s.painted->has(comments::kSelectionBlue));
  // The frame lies 2 pixels outside; the handles' circles of 4.5 reach beyond it.
  EXPECT_LT(s.painted->bounds_of(comments::kSelectionBlue).x0, 145);
  // Without the right to annotate the handles go and the frame stays: the leftmost blue moves from
  // under 145 to about 147.5.
  s.in.route.permissions.may_annotate = false;
  s.run();
  ASSERT_TRUE(s.painted->has(comments::kSelectionBlue));
  EXPECT_NEAR(s.painted->bounds_of(comments::kSelectionBlue).x0, 147.5, 1.01);
  // A tool without a saved style previews in yellow.
  CommentPages p;
  p.prefs.styles.clear();
  p.tool(CommentTool::Line);
  p.h.move({150, 150});
  p.run();
  // The button stays down to the end, since the preview exists only while the gesture runs.
  p.press();
  p.run();
  p.h.move({250, 250});
  p.run();
  p.run();
  EXPECT_TRUE(p.painted->has(comments::kNoStyleColour));
}

}  // namespace
