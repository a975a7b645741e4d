// Text selected on the page surface with the pointer, without a window: drags, press
// counting, Shift-click, rectangles, the tools that take a finished selection and the
// find-match colours.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/annot/annot.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/canvas/text.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "canvas/app_fixture.hpp"
#include "canvas/surface_fixture.hpp"
#include "ui_harness.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "screen_names.hpp"

namespace {

using namespace screen_test_names;
using loom_ui::gui::Modifier;
using namespace folium_ui::canvas;
using folium_ui::comments::Composer;

// Two lines of two words each, in view space (the page's top-left corner at (0, 0)):
//   "ab cd" at y 10..20 and "ef gh" at y 40..50, each glyph 10 wide, words 10 apart.
std::shared_ptr<folium_render::text::PageText> two_lines() {
  auto text = std::make_shared<folium_render::text::PageText>();
  const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
  for (int i = 0; i < 8; ++i) {
    folium_render::text::TextGlyph g;
    g.text = letters[i];
    const int col = i % 4;
    const float x = 10.0f + static_cast<float>(col) * 10.0f + (col >= 2 ? 10.0f : 0.0f);
    const float y = i < 4 ? 10.0f : 40.0f;
    g.rect = {x, y, x + 10, y + 10};
    text->push(g, i < 4 ? 0 : 1, col == 2);
  }
  return text;
}

// Two 300 × 300 pages at (100, 100) and (100, 450) on screen, one point per view unit,
// each with the two lines; time moves on by a second between gestures.
struct Pages : folium_ui::testing::ShownPages {
  Harness h;
  DocView view;
  double now = 0;
  Pages() : ShownPages({{100, 100, 400, 400}, {100, 450, 400, 750}}, 300, 300) {
    view.render.text_layers[0] = two_lines();
    view.render.text_layers[1] = two_lines();
  }
  // The annotation the view queued to add and its text markup; null where it queued no
  // annotation, or one of another shape.
  std::pair<const folium_engine::Edit::AddAnnotation*, const folium_annot::Shape::TextMarkup*>
  queued_markup() const {
    const auto* add =
        view.queued_edit ? view.queued_edit->get_if<folium_engine::Edit::AddAnnotation>() : nullptr;
    return {add, add ? add->annotation.shape.get<folium_annot::Shape::TextMarkup>() : nullptr};
  }
  // A point of a page's view space on the screen.
  static Vec2 at(float x, float y, int page = 0) {
    return {100 + x, 100 + y + (page == 1 ? 350.0f : 0.0f)};
  }
  void run(double step = 0.016) {
    now += step;
    (void)folium_ui::testing::surface_frame(h, in, view, now);
  }
  void pause() { now += 1; }
  // Button events carry the modifiers held with them.
  void press() { h.ctx().input().push({InputEvent::Kind::MouseButton, {}, 0, true, {}, {}, held}); }
  void release() {
    h.ctx().input().push({InputEvent::Kind::MouseButton, {}, 0, false, {}, {}, held});
  }
  void click(Vec2 p) {
    h.move(p);
    run();
    press();
    run();
    release();
    run();
  }
  void drag_to(Vec2 from, Vec2 to) {
    h.move(from);
    run();
    press();
    run();
    for (int i = 1; i <= 4; ++i) {
      const float f = static_cast<float>(i) / 4;
      h.move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
      run();
    }
  }
  void drag(Vec2 from, Vec2 to) {
    drag_to(from, to);
    release();
    run();
  }
  void mods(unsigned m) {
    held = m;
    h.ctx().input().push({InputEvent::Kind::Modifiers, {}, 0, false, {}, {}, m});
  }
  unsigned held = 0;
  std::optional<Selection::Range> range() const {
    if (!view.text_selection) return std::nullopt;
    if (const auto* r = std::get_if<Selection::Range>(&view.text_selection->first.value)) return *r;
    return std::nullopt;
  }
  std::string text() const { return view.selected_text().value_or(""); }
};

bool same(std::optional<Selection::Range> r, std::size_t anchor, std::size_t focus) {
  return r && r->anchor == anchor && r->focus == focus;
}

// User-space numbers come through float view coordinates: equal within a thousandth.
template <class A, class B>
void expect_near(const A& got, const B& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << i;
}

TEST(TextSelection, ADragStartsAtTheNearestUnitAndDoesNotFollowOffThePage) {
  Pages s;
  // The press lies between the lines, nearer the first one's last glyph.
  s.drag_to(Pages::at(55, 26), Pages::at(25, 45));
  EXPECT_TRUE(same(s.range(), 3, 5));
  EXPECT_EQ(s.view.text_selection->second, 0u);
  EXPECT_EQ(s.text(), "d\nef");
  // In the gap between the pages the selection stays; back on the page it follows again.
  s.h.move({250, 425});
  s.run();
  EXPECT_TRUE(same(s.range(), 3, 5));
  s.h.move(Pages::at(55, 45));
  s.run();
  EXPECT_TRUE(same(s.range(), 3, 7));
  // Released off the page, the selection is kept.
  s.h.move({600, 300});
  s.run();
  s.release();
  s.run();
  EXPECT_TRUE(same(s.range(), 3, 7));
  // A plain click clears it; a drag over blank space that selects nothing leaves none.
  s.pause();
  s.click(Pages::at(150, 150));
  EXPECT_FALSE(s.view.text_selection);
}

TEST(TextSelection, PressCountingSelectsWordLineAndPage) {
  Pages s;
  // A double click selects the word; dragging on keeps its first unit.
  s.click(Pages::at(45, 15));
  s.press();
  s.run(0.1);
  EXPECT_TRUE(same(s.range(), 2, 3));
  EXPECT_EQ(s.view.presses.count, 2u);
  for (int i = 1; i <= 4; ++i) {
    s.h.move(Pages::at(45 - 7.5f * static_cast<float>(i), 15 + 7.5f * static_cast<float>(i)));
    s.run();
  }
  EXPECT_TRUE(same(s.range(), 2, 4));
  s.release();
  s.run();
  EXPECT_TRUE(same(s.range(), 2, 4));

  // Third press: the line; fourth: the whole page, all within the delay.
  s.pause();
  s.click(Pages::at(25, 45));
  s.press();
  s.run(0.05);
  s.release();
  s.run(0.05);
  EXPECT_TRUE(same(s.range(), 4, 5));
  s.press();
  s.run(0.05);
  EXPECT_TRUE(same(s.range(), 4, 7));
  s.release();
  s.run(0.05);
  s.press();
  s.run(0.05);
  EXPECT_GE(s.view.presses.count, 4u);
  EXPECT_TRUE(same(s.range(), 0, 7));
  s.release();
  s.run(0.05);
  EXPECT_EQ(s.text(), "ab cd\nef gh");

  // Presses farther apart than the click distance start the count again.
  s.pause();
  s.click(Pages::at(15, 15));
  s.h.move(Pages::at(15 + folium_ui::canvas::double_click_distance() + 20, 15));
  s.press();
  s.run(0.05);
  EXPECT_EQ(s.view.presses.count, 1u);
  s.release();
  s.run();
  // And so do presses farther apart than the delay.
  s.press();
  s.run(folium_ui::canvas::double_click_delay() + 0.2);
  EXPECT_EQ(s.view.presses.count, 1u);
  s.release();
  s.run();
}

TEST(TextSelection, AMarkupToolsTripleClickSelectsNoLine) {
  Pages s;
  s.in.route.tool.kind = QuickTool::Kind::Comment;
  s.in.route.tool.comment = CommentTool::Underline;
  folium_ui::comments::CommentPrefs prefs;
  prefs.author = "Ana";
  s.in.route.comment_prefs = &prefs;
  // The double click selects the word and turns it into the comment at once.
  s.click(Pages::at(15, 45));
  s.press();
  s.run(0.05);
  EXPECT_TRUE(same(s.range(), 4, 5));
  s.release();
  s.run(0.05);
  EXPECT_FALSE(s.view.text_selection);
  const auto [add, markup] = s.queued_markup();
  ASSERT_NE(add, nullptr);
  ASSERT_TRUE(markup);
  EXPECT_EQ(markup->kind, folium_annot::MarkupKind::Underline);
  EXPECT_EQ(markup->quads.size(), 1u);
  EXPECT_EQ(add->annotation.author, "Ana");
  EXPECT_EQ(add->annotation.color, (std::array<double, 3>{1.0, 0.82, 0.0}));
  // The third click selects no line and makes no second comment.
  s.view.queued_edit.reset();
  s.press();
  s.run(0.05);
  EXPECT_FALSE(s.view.text_selection);
  s.release();
  s.run(0.05);
  EXPECT_FALSE(s.view.text_selection);
  EXPECT_FALSE(s.view.queued_edit);
}

TEST(TextSelection, ShiftClickExtendsOnItsPageAndClearsOnAnother) {
  Pages s;
  s.drag(Pages::at(15, 15), Pages::at(25, 15));
  EXPECT_TRUE(same(s.range(), 0, 1));
  s.pause();
  s.mods(static_cast<unsigned>(Modifier::Shift));
  s.click(Pages::at(45, 45));
  EXPECT_TRUE(same(s.range(), 0, 6));
  EXPECT_EQ(s.text(), "ab cd\nef g");
  s.pause();
  s.click(Pages::at(15, 15, 1));
  EXPECT_FALSE(s.view.text_selection);
  s.mods(0);
}

TEST(TextSelection, AltDragsARectangleWithTheCrosshairAndColumnText) {
  Pages s;
  s.h.move(Pages::at(15, 15));
  s.run();
  EXPECT_EQ(loom_ui::gui::shown_shape(s.h.ctx()), loom_ui::gui::Shape::Text);
  s.mods(static_cast<unsigned>(Modifier::Alt));
  s.run();
  EXPECT_EQ(loom_ui::gui::shown_shape(s.h.ctx()), loom_ui::gui::Shape::Crosshair);
  s.drag_to(Pages::at(5, 5), Pages::at(35, 55));
  ASSERT_TRUE(s.view.text_selection);
  const auto* col = std::get_if<Selection::Column>(&s.view.text_selection->first.value);
  ASSERT_NE(col, nullptr);
  expect_near(std::array{col->rect.x0, col->rect.y0, col->rect.x1, col->rect.y1},
              std::array{5.0f, 5.0f, 35.0f, 55.0f});
  // While it is dragged its edge shows, one point wide in the selection blue.
  folium_ui::testing::Painted shown;
  s.h.move(Pages::at(35, 56));
  folium_ui::testing::frame(s.h, s.now += 0.016, [&](loom_ui::gui::Ui& ui) {
    shown = folium_ui::testing::painted_by(ui, [&] { page_surface(ui, s.in, s.view); });
  });
  EXPECT_TRUE(shown.has(kSelectionEdge));
  EXPECT_TRUE(shown.has(kSelectionFill));
  s.release();
  s.run();
  s.mods(0);
  EXPECT_EQ(s.text(), "ab\nef");
  // ColumnSelect draws rectangles without Alt.
  s.pause();
  s.in.route.tool.kind = QuickTool::Kind::ColumnSelect;
  s.drag(Pages::at(35, 5), Pages::at(65, 55));
  EXPECT_EQ(s.text(), "cd\ngh");
}

TEST(TextSelection, AHighlightDragQueuesOneHighlightWithAQuadPerLine) {
  Pages s;
  s.in.route.tool.kind = QuickTool::Kind::Comment;
  s.in.route.tool.comment = CommentTool::Highlight;
  s.drag(Pages::at(15, 15), Pages::at(25, 45, 0));
  EXPECT_FALSE(s.view.text_selection);
  EXPECT_FALSE(tool_state(s.h.ctx(), s.view).pending_markup);
  const auto [add, markup] = s.queued_markup();
  ASSERT_NE(add, nullptr);
  ASSERT_TRUE(markup);
  EXPECT_EQ(markup->kind, folium_annot::MarkupKind::Highlight);
  EXPECT_EQ(add->annotation.page, 0u);
  // Two lines: two quadrilaterals, the first over "ab cd" (y grows upwards in user space).
  ASSERT_EQ(markup->quads.size(), 2u);
  const std::vector<double> first(markup->quads[0].begin(), markup->quads[0].end());
  expect_near(first, std::vector<double>{10, 290, 60, 290, 10, 280, 60, 280});
  // An area drag over blank space marks its rectangle only, not a selection left from
  // before on the same page.
  s.view.queued_edit.reset();
  s.pause();
  s.view.text_selection = std::pair{Selection::range(0, 3), std::uint64_t{0}};
  s.drag(Pages::at(150, 150), Pages::at(250, 250));
  EXPECT_TRUE(tool_state(s.h.ctx(), s.view).pending_markup);
  EXPECT_FALSE(s.view.queued_edit);
  // Without the annotate permission nothing is queued.
  s.view.queued_edit.reset();
  s.pause();
  s.in.route.permissions.may_annotate = false;
  s.drag(Pages::at(15, 15), Pages::at(25, 45, 0));
  EXPECT_FALSE(s.view.queued_edit);
}

TEST(TextSelection, ReplaceOpensItsComposerAndRedactMarksTheText) {
  Pages s;
  // The composer opens in the comments family's record of the tab.
  folium_ui::comments::CommentView comments;
  s.in.route.comment_tools = &comments;
  s.in.route.tool.kind = QuickTool::Kind::Comment;
  s.in.route.tool.comment = CommentTool::Replace;
  s.drag(Pages::at(15, 15), Pages::at(55, 15));
  EXPECT_FALSE(s.view.text_selection);
  ASSERT_TRUE(comments.composer);
  EXPECT_EQ(comments.composer->kind, Composer::Kind::Replace);
  EXPECT_EQ(comments.composer->page, 0u);
  EXPECT_NEAR(comments.composer->anchor.first, 60, 1e-3);
  EXPECT_NEAR(comments.composer->anchor.second, 290, 1e-3);
  ASSERT_TRUE(comments.replace_quads);
  EXPECT_EQ(comments.replace_quads->size(), 1u);

  s.pause();
  s.in.route.tool.kind = QuickTool::Kind::Redact;
  s.drag(Pages::at(15, 45), Pages::at(35, 45));
  const auto& marks = tool_state(s.h.ctx(), s.view).pending_markup;
  ASSERT_TRUE(marks);
  EXPECT_EQ(marks->page, 0u);
  ASSERT_EQ(marks->quads.size(), 1u);
  expect_near(marks->quads[0], std::array<double, 8>{10, 260, 30, 260, 10, 250, 30, 250});
  EXPECT_FALSE(s.view.text_selection);
}

TEST(TextSelection, FindMatchesPaintTheCurrentOneDarkerAndAPointLarger) {
  Pages s;
  Find find;
  find.matches = {{0, 0, 2}, {0, 4, 6}};
  find.current = 1;
  s.view.find = find;
  folium_ui::testing::Painted shown;
  folium_ui::testing::frame(s.h, 1, [&](loom_ui::gui::Ui& ui) {
    shown = folium_ui::testing::painted_by(ui, [&] { page_surface(ui, s.in, s.view); });
  });
  EXPECT_EQ(kCurrentMatchFill, (loom_ui::gui::Color{110, 60, 0, 110}));
  EXPECT_EQ(kMatchFill, (loom_ui::gui::Color{90, 76, 0, 90}));
  // "ef" covers (110, 140)–(130, 150) on the screen; the fill's solid part lies half a
  // point inside its 1-point growth.
  const Rect current = shown.bounds_of(kCurrentMatchFill);
  EXPECT_NEAR(current.x0, 109.5, 0.3);
  EXPECT_NEAR(current.y0, 139.5, 0.3);
  EXPECT_NEAR(current.x1, 130.5, 0.3);
  EXPECT_NEAR(current.y1, 150.5, 0.3);
  const Rect other = shown.bounds_of(kMatchFill);
  EXPECT_NEAR(other.x0, 109.5, 0.3);
  EXPECT_NEAR(other.y1, 120.5, 0.3);
}

TEST(TextSelection, AClickOnAPicturePicksItWithSelect) {
  Pages s;
  std::vector<std::pair<double, double>> asked;
  s.in.route.image_at = [&](std::size_t page, double x, double y)
      -> std::optional<std::pair<std::size_t, std::array<double, 4>>> {
    asked.emplace_back(x, y);
    if (page == 0 && x > 100) return std::pair{std::size_t{2}, std::array<double, 4>{100, 0, 200, 100}};
    return std::nullopt;
  };
  s.click(Pages::at(150, 250));
  ASSERT_TRUE(s.view.picked_image);
  EXPECT_EQ(s.view.picked_image->index, 2u);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::pair{150.0, 50.0}));
  folium_ui::testing::Painted shown;
  folium_ui::testing::frame(s.h, s.now += 1, [&](loom_ui::gui::Ui& ui) {
    shown = folium_ui::testing::painted_by(ui, [&] { page_surface(ui, s.in, s.view); });
  });
  EXPECT_TRUE(shown.has(kPictureFill));
  s.pause();
  s.click(Pages::at(50, 250));
  EXPECT_FALSE(s.view.picked_image);
}

}  // namespace

namespace {

TEST(TextSelection, AHighlightDragInTheWindowAddsOneHighlightOverBothLines) {
  folium_ui::testing::BlankPageApp w;
  auto& app = w.app;
  ASSERT_EQ(app->tabs.size(), 1u);
  const auto frame = [&] { w.frame(); };
  auto& view = w.view();
  for (int i = 0; i < 400 && (view.drawn.page_rects.empty() || !view.render.text_layers.contains(0)); ++i) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(view.drawn.page_rects.empty());
  ASSERT_TRUE(view.render.text_layers.contains(0));
  // The page's own text is empty: put the two lines on it.
  view.render.text_layers[0] = two_lines();
  tools_of(*app).comment_tool = "highlight";
  const Rect page = view.drawn.page_rects[0].second;
  const float k = page.width() / 612;
  const auto at = [&](float x, float y) { return Vec2{page.x0 + x * k, page.y0 + y * k}; };
  w.drag([&](float f) { return at(15 + 10 * f, 15 + 30 * f); });
  frame();
  EXPECT_FALSE(view.queued_edit);
  EXPECT_FALSE(view.text_selection);
  const auto* doc = app->session.get(view.doc);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->info.annotations.size(), 1u);
  EXPECT_EQ(doc->info.annotations[0].subtype, "Highlight");
  EXPECT_EQ(doc->info.annotations[0].quad_points.size(), 2u);  // one quadrilateral per line
}

}  // namespace
