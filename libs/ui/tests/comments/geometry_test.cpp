// Comment geometry on a page: coordinates under rotation, the hit test's reach, the
// shapes finished drags make, text box sizes, grab handles, caret snapping and the eraser.

#include <gtest/gtest.h>

#include <cmath>

#include "folium/engine/edit.hpp"
#include "folium/ui/comments/erase.hpp"
#include "folium/ui/comments/geometry.hpp"
#include "folium/ui/comments/tools.hpp"
#include "comments/comment_fixture.hpp"

namespace {

using folium_render::inspect::Annotation;
using folium_render::inspect::PageInfo;
using namespace folium_ui::comments;
namespace comments = folium_ui::comments;

// A 200 × 100 point page shown at twice its size at (100, 50) on the screen.
struct OnePage {
  std::vector<PageInfo> pages{1};
  std::vector<Annotation> annotations;
  PageCx cx;
  // The visible box stays unrotated while the page size is given as displayed. With a page
  // rotation of 90 the size is 100 × 200 and the screen area 200 × 400; a view rotation of 270
  // then swaps that area to 400 × 200, but the size handed to the transform stays 100 × 200.
  explicit OnePage(std::uint16_t page_rotation = 0, std::uint16_t view_rotation = 0) {
    auto& p = pages[0];
    p.visible_box = {0, 0, 200, 100};
    p.rotation = page_rotation;
    p.size = page_rotation % 180 ? std::array<float, 2>{100, 200} : std::array<float, 2>{200, 100};
    float w = p.size[0] * 2, h = p.size[1] * 2;
    if (view_rotation % 180) std::swap(w, h);
    cx.xform = {{100, 50, 100 + w, 50 + h}, {p.size[0], p.size[1]}, view_rotation};
    // These pointers lead to this object's own members, so a copied or moved OnePage would still
    // refer to the old one. Adding comments later is fine, since the pointer is to the vector and
    // not to its elements.
    cx.pages = &pages;
    cx.annotations = &annotations;
    cx.may_annotate = true;
  }
  // The reference points into the vector, and a further add may move the elements, so it must not
  // be used after one.
  Annotation& add(std::string subtype, std::array<float, 4> rect, std::size_t index) {
    return comment_fixture::add_comment(annotations, std::move(subtype), rect, index);
  }
};

TEST(CommentGeometry, UserAndScreenRoundTripUnderRotation) {
  struct Case {
    std::uint16_t page, view;
  };
  // The pairs include turns that add up to a full circle (90 + 270) and beyond it (270 + 270),
  // where the two rotations have to be combined correctly.
  for (const auto c : {Case{0, 0}, Case{90, 0}, Case{90, 270}, Case{180, 90}, Case{270, 270}}) {
    OnePage p(c.page, c.view);
    for (const UserPoint u : {UserPoint{10, 20}, UserPoint{199, 1}, UserPoint{100, 50}}) {
      const auto back = p.cx.to_user(p.cx.to_screen(u));
      EXPECT_NEAR(back[0], u[0], 0.01) << c.page << " " << c.view;
      EXPECT_NEAR(back[1], u[1], 0.01) << c.page << " " << c.view;
    }
  }
  // Unrotated: the top-left corner of the page is the screen rectangle's.
  OnePage flat;
  const auto s = flat.cx.to_screen({0, 100});
  EXPECT_FLOAT_EQ(s.x, 100);
  EXPECT_FLOAT_EQ(s.y, 50);
  // The corners are given in reverse and come back in order: x 100 and 300 become 0 and 100, while
  // y 50 and 150 become 100 and 50 because user y runs up.
  const auto r = flat.cx.rect_to_user({300, 150, 100, 50});
  EXPECT_EQ(r, (comments::UserRect{0, 50, 100, 100}));
}

TEST(CommentGeometry, HitReachesThreePixelsAndSkipsRepliesPopupsAndHidden) {
  OnePage p;
  // User rect (10, 50)-(60, 90) is screen (120, 70)-(220, 150).
  p.add("Square", {10, 50, 60, 90}, 0);
  struct Case {
    float x, y;
    bool hit;
  };
  // The left edge at 120 reaches to 117, so 116.9 misses. The point (223, 153) is 3 pixels off in
  // both directions, over 4 in a straight line, and still hits: the reach widens the rectangle and
  // is not a radius.
  for (const auto c : {Case{117, 100, true}, Case{116.9f, 100, false}, Case{223, 153, true},
                       Case{223.1f, 100, false}, Case{170, 66.9f, false}}) {
    EXPECT_EQ(p.cx.hit({c.x, c.y}) != nullptr, c.hit) << c.x << "," << c.y;
  }
  // The later of two overlapping comments wins.
  p.add("Circle", {20, 60, 40, 80}, 1);
  ASSERT_NE(p.cx.hit({160, 100}), nullptr);
  EXPECT_EQ(p.cx.hit({160, 100})->index, 1u);
  // A skipped comment does not block the one beneath it, so the hit falls through to the square.
  p.annotations[1].in_reply_to = "parent";
  EXPECT_EQ(p.cx.hit({160, 100})->index, 0u);
  p.annotations[1].in_reply_to.reset();
  p.annotations[1].subtype = "Popup";
  EXPECT_EQ(p.cx.hit({160, 100})->index, 0u);
  p.cx.comments_hidden = true;
  EXPECT_EQ(p.cx.hit({160, 100}), nullptr);
}

TEST(CommentGeometry, HighlightIsHitOnlyNearItsQuads) {
  OnePage p;
  auto& h = p.add("Highlight", {0, 0, 100, 100}, 0);
  // Two lines: y 80..90 and y 60..70 (screen y 70..90 and 110..130).
  h.quad_points = {{0, 90, 100, 90, 0, 80, 100, 80}, {0, 70, 100, 70, 0, 60, 100, 60}};
  // Two pixels below the first line's edge at 90 is within reach. The next point, at 100, is ten
  // pixels from both lines and misses, although it lies inside the comment's rectangle.
  EXPECT_NE(p.cx.hit({150, 92}), nullptr);
  EXPECT_EQ(p.cx.hit({150, 100}), nullptr);
  EXPECT_EQ(p.cx.screen_rects(h).size(), 2u);
}

TEST(CommentGeometry, DrawnShapesRefuseTooSmallDrags) {
  struct Case {
    CommentTool tool;
    std::vector<UserPoint> points;
    bool shape;
  };
  // A rectangle or circle needs 2 points in both width and height, so 1.9 by 50 is refused and 2
  // by 2 passes. A line is judged by its first and last points: the detour through (50, 50) does
  // not help, as (0, 0) to (1, 1) is about 1.4 long. Ink and polylines need two points, polygons
  // and clouds three. A note is not made by dragging, however far the drag goes.
  const Case cases[] = {
      {CommentTool::Square, {{0, 0}, {1.9, 50}}, false},
      {CommentTool::Square, {{0, 0}, {2, 2}}, true},
      {CommentTool::Circle, {{5, 5}, {3, 3}}, true},
      {CommentTool::Line, {{0, 0}, {50, 50}, {1, 1}}, false},
      {CommentTool::Line, {{0, 0}, {2, 0}}, true},
      {CommentTool::Arrow, {{0, 0}, {0, 10}}, true},
      {CommentTool::Ink, {{1, 1}}, false},
      {CommentTool::Ink, {{1, 1}, {2, 2}}, true},
      {CommentTool::Polygon, {{0, 0}, {5, 5}}, false},
      {CommentTool::Cloud, {{0, 0}, {5, 5}, {9, 0}}, true},
      {CommentTool::Polyline, {{0, 0}}, false},
      {CommentTool::Polyline, {{0, 0}, {4, 4}}, true},
      {CommentTool::Note, {{0, 0}, {40, 40}}, false},
      {CommentTool::Square, {}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(comments::drawn_shape(c.tool, c.points).has_value(), c.shape)
        << comments::command(c.tool) << " " << c.points.size();
  const auto arrow = comments::drawn_shape(CommentTool::Arrow, {{0, 0}, {0, 10}});
  const auto* line = arrow->get<folium_annot::Shape::Line>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->start, folium_annot::LineEnding::None);
  EXPECT_EQ(line->end, folium_annot::LineEnding::OpenArrow);
  // Dragged from the upper right to the lower left, the corners are still stored with the smaller
  // values first.
  const auto box = comments::drawn_shape(CommentTool::Square, {{10, 8}, {4, 2}});
  EXPECT_EQ(box->get<folium_annot::Shape::Rectangle>()->rect, (folium_annot::Rect{4, 2, 10, 8}));
  const auto cloud = comments::drawn_shape(CommentTool::Cloud, {{0, 0}, {5, 5}, {9, 0}});
  EXPECT_TRUE(cloud->get<folium_annot::Shape::Polygon>()->cloud);
}

TEST(CommentGeometry, TextBoxSize) {
  const auto empty = comments::text_box_rect({100, 500}, "", 12);
  // An empty box keeps a least width of 40 and the height of one line, 12 × 1.2 + 6 = 20.4. Its
  // top left corner is the anchor, so it grows downwards.
  EXPECT_DOUBLE_EQ(empty[2] - empty[0], 40);
  EXPECT_NEAR(empty[3] - empty[1], 12 * 1.2 + 6, 1e-9);
  EXPECT_DOUBLE_EQ(empty[3], 500);
  EXPECT_DOUBLE_EQ(empty[0], 100);
  // A line needing about 500 points is cut to 300 and wraps onto more lines.
  const std::string wide(90, 'W');
  const auto wrapped = comments::text_box_rect({0, 0}, wide, 12);
  EXPECT_DOUBLE_EQ(wrapped[2] - wrapped[0], 300);
  // One line would be 20.4 high, so passing 28.8 proves at least two. The text has no spaces, so
  // it must have been broken inside a word.
  EXPECT_GT(wrapped[3] - wrapped[1], 2 * 12 * 1.2);
}

TEST(CommentGeometry, GrabHandlesOnlyForResizableCommentsWhenAnnotating) {
  OnePage p;
  const auto& square = p.add("Square", {10, 50, 60, 90}, 0);  // screen (120, 70)-(220, 150)
  // The pair gives the side in x and y as seen on the screen, so -1, -1 is the top left corner and
  // a 0 means the middle of an edge. The next point is 7 pixels right of the edge at 220 and still
  // grabs; 157.1 is 7.1 below the edge at 150 and does not.
  EXPECT_EQ(comments::handle_at(&square, p.cx, {120, 70}), (std::pair{-1, -1}));
  EXPECT_EQ(comments::handle_at(&square, p.cx, {227, 110}), (std::pair{1, 0}));
  EXPECT_EQ(comments::handle_at(&square, p.cx, {170, 157.1f}), std::nullopt);
  EXPECT_EQ(comments::handle_at(&square, p.cx, {170, 110}), std::nullopt);
  p.cx.may_annotate = false;
  EXPECT_EQ(comments::handle_at(&square, p.cx, {120, 70}), std::nullopt);
  // A callout is a FreeText comment told apart by its intent alone; once that is reset, the same
  // comment can be resized.
  Annotation callout;
  callout.subtype = "FreeText";
  callout.intent = "FreeTextCallout";
  EXPECT_FALSE(comments::resizable(callout));
  callout.intent.reset();
  EXPECT_TRUE(comments::resizable(callout));
  callout.subtype = "Highlight";
  EXPECT_FALSE(comments::resizable(callout));
}

TEST(CommentGeometry, DragPreviewsFollowThePointerAndWaitingEdits) {
  OnePage p;
  const auto& square = p.add("Square", {10, 50, 60, 90}, 0);
  using G = comments::Gesture;
  const G move{G::Move{0, 0, {150, 100}}};
  // The pointer went from (150, 100) to (160, 90), so the screen rectangle (120, 70)-(220, 150)
  // shifts by (10, -10).
  EXPECT_EQ(p.cx.adjusted_rect(square, &move, comments::Vec2{160, 90}, nullptr),
            (comments::Rect{130, 60, 230, 140}));
  const G resize{G::Resize{1, 1, 0, 0, {220, 150}, false, 1}};
  // A free resize past the opposite corner flips and is put in order.
  EXPECT_EQ(p.cx.adjusted_rect(square, &resize, comments::Vec2{20, 160}, nullptr),
            (comments::Rect{20, 70, 120, 160}));
  const G fixed{G::Resize{1, 1, 0, 0, {220, 150}, true, 1}};
  // With the proportions fixed, the same kind of overshoot does not collapse the box: both sides
  // keep at least 4 pixels.
  const auto small = p.cx.adjusted_rect(square, &fixed, comments::Vec2{0, 0}, nullptr);
  EXPECT_GE(small.width(), 4);
  EXPECT_GE(small.height(), 4);
  const folium_engine::Edit waiting{folium_engine::Edit::MoveAnnotation{0, 0, {10, -10}}};
  // With no drag under way, the waiting move is shown instead. Its (10, -10) is in points with y
  // up, which is 20 pixels right and 20 down on the screen.
  EXPECT_EQ(p.cx.adjusted_rect(square, nullptr, std::nullopt, &waiting),
            (comments::Rect{140, 90, 240, 170}));
}

TEST(CommentGeometry, CaretSnapsToHorizontalTextOnly) {
  PageInfo page;
  page.visible_box = {0, 0, 200, 100};
  page.size = {200, 100};
  folium_render::text::PageText text;
  folium_render::text::TextGlyph g;
  g.text = "a";
  g.rect = {10, 10, 20, 30};
  g.quad = {{{10, 30}, {20, 30}, {20, 10}, {10, 10}}};
  text.push(g, 0, false);
  // Glyph positions count down from the top of the page, and x 12 is nearer the glyph's left edge
  // at 10 than its right at 20. The returned point is in user space, so 26 from the top of a 100
  // point page becomes 74.
  const auto snapped = comments::snapped_caret(page, text, {12, 20});
  ASSERT_TRUE(snapped);
  EXPECT_NEAR(snapped->first[0], 10, 1e-6);
  EXPECT_NEAR(snapped->first[1], 100 - 26, 1e-6);
  EXPECT_NEAR(snapped->second, 10, 1e-6);
  EXPECT_FALSE(comments::snapped_caret(page, text, {80, 80}));
  page.rotation = 90;
  EXPECT_FALSE(comments::snapped_caret(page, text, {12, 20}));
}

TEST(CommentEraser, ToleranceAndChoiceOfDrawings) {
  OnePage p;  // two pixels per point: 6 pixels are 3 points
  EXPECT_DOUBLE_EQ(comments::erase_tolerance(p.cx), 3);
  // At eight pixels per point, 6 pixels would be 0.75 points, but the tolerance does not drop
  // below 1.
  p.cx.xform.rect.x1 = p.cx.xform.rect.x0 + 400 * 2;  // eight pixels per point
  p.cx.xform.size.x = 100;
  EXPECT_DOUBLE_EQ(comments::erase_tolerance(p.cx), 1);
  OnePage q;
  // The indices are added out of order on purpose, as the edits must come out from highest to
  // lowest. Should one of them remove a drawing, the lower indices still to be handled stay valid.
  q.add("Ink", {0, 0, 10, 10}, 2);
  q.add("Ink", {0, 0, 10, 10}, 7);
  q.add("Ink", {0, 0, 10, 10}, 4);
  q.add("Ink", {0, 0, 10, 10}, 5).locked = true;
  q.add("Ink", {0, 0, 10, 10}, 6).in_reply_to = "x";
  q.add("Square", {0, 0, 10, 10}, 8);
  q.add("Ink", {40, 40, 50, 50}, 9);
  // The path runs 2 to 2.5 points right of the drawings' edge at 10, inside the tolerance of 3.
  // The locked drawing, the reply, the square and the distant drawing are left out of the batch.
  const auto edit = comments::erase(q.cx, {{12, 5}, {12.5, 6}});
  ASSERT_TRUE(edit);
  const auto* batch = edit->get_if<folium_engine::Edit::Batch>();
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->name, "Erase");
  std::vector<std::size_t> order;
  for (const auto& e : batch->edits) {
    const auto* erase = e.get_if<folium_engine::Edit::EraseInk>();
    ASSERT_NE(erase, nullptr);
    EXPECT_DOUBLE_EQ(erase->size, 3);
    EXPECT_EQ(erase->path.size(), 2u);
    order.push_back(erase->index);
  }
  EXPECT_EQ(order, (std::vector<std::size_t>{7, 4, 2}));
  // This point is 10 points short of the nearest drawing in both directions, so there is nothing
  // to erase and no empty batch is made.
  EXPECT_FALSE(comments::erase(q.cx, {{30, 30}}));
  EXPECT_FALSE(comments::erase(q.cx, {}));
  q.cx.comments_hidden = true;
  EXPECT_FALSE(comments::erase(q.cx, {{12, 5}}));
}

}  // namespace
