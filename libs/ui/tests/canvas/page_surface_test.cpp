// The page surface's own rules without a window: tiles of too-big pages, the shadow and
// outline, the surface response with Hand panning, the tools' routing and permissions,
// area marks, and middle-button panning with the frame's zoom factor.

#include <gtest/gtest.h>

#include <cmath>

#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/autoscroll.hpp"
#include "folium/ui/canvas/crop.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/canvas/marks.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/canvas/text.hpp"
#include "folium/ui/canvas/tiles.hpp"
#include "folium/ui/canvas/wheel.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "loom/ui/gui/shadow.hpp"
#include "canvas/app_fixture.hpp"
#include "canvas/surface_fixture.hpp"
#include "ui_harness.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "screen_names.hpp"

namespace {

using namespace screen_test_names;
using namespace folium_ui::canvas;

constexpr int kMiddle = 2;

// Pages of 75 × 75 points, 100 × 100 on screen, with the surface response over the
// whole content.
struct Surface : folium_ui::testing::ShownPages {
  // `side`: the pages' side in points when it is not 75.
  explicit Surface(std::vector<Rect> rects, float side = 75)
      : ShownPages(std::move(rects), side, side) {}
  SurfaceOutput run(Harness& h, DocView& view, double now = 0) {
    return folium_ui::testing::surface_frame(h, in, view, now);
  }
};

void drag(Harness& h, Surface& s, DocView& view, Vec2 from, Vec2 to, int steps = 4) {
  folium_ui::testing::drag_over_frames(
      h, folium_ui::testing::straight(from, to), [&] { s.run(h, view); }, steps);
}

// What one frame of the surface paints.
folium_ui::testing::Painted painted(Harness& h, Surface& s, DocView& view) {
  folium_ui::testing::Painted shown;
  folium_ui::testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) {
    shown = folium_ui::testing::painted_by(ui, [&] { page_surface(ui, s.in, view); });
  });
  return shown;
}

// What the surface paints during a drag: pressed at `from`, a frame at `via`, then the
// frame painted with the pointer at `at`. The button stays down.
folium_ui::testing::Painted painted_mid_drag(Harness& h, Surface& s, DocView& view, Vec2 from,
                                             Vec2 via, Vec2 at) {
  h.move(from);
  s.run(h, view);
  h.press();
  s.run(h, view);
  h.move(via);
  s.run(h, view);
  h.move(at);
  return painted(h, s, view);
}

TEST(Tiles, TileSideVisibleRangeAndOrder) {
  // At s = 8 a Letter page is too big; a quarter of its longer side beats 1024 × 8 / 6.
  EXPECT_TRUE(page_too_big(792, 8, 8192));
  const auto [w, h] = pixel_size(612, 792, 8);
  EXPECT_EQ(w, 4896u);
  EXPECT_EQ(h, 6336u);
  EXPECT_EQ(tile_side(8, w, h, 8192), 1584u);
  EXPECT_EQ(tile_side(48, 100, 100, 8192), 4096u);  // 1024 × 48 / 6 capped
  EXPECT_EQ(tile_side(std::nanf(""), 100, 100, 8192), 1024u);
  EXPECT_EQ(tile_side(8, w, h, 1000), 1000u);
  EXPECT_EQ(tile_side(8, w, h, 10), 64u);

  // The visible part of a page turned by a quarter maps back into the unrotated page.
  PageXform xf{{0, 0, 200, 100}, {100, 200}, 90};
  const PixelRange left = visible_pixels(xf, {0, 0, 50, 100}, 1000, 2000);
  EXPECT_EQ(left, (PixelRange{0, 1500, 1000, 2000}));

  // Wanted tiles: the middle of the visible range first, ties in row order, edges cut.
  const auto tiles = wanted_tiles({0, 0, 250, 250}, 100, 250, 250);
  ASSERT_EQ(tiles.size(), 9u);
  EXPECT_EQ((std::pair{tiles[0].x, tiles[0].y}), (std::pair{100u, 100u}));
  EXPECT_EQ(tiles.back().width, 50u);
  EXPECT_EQ(tiles.back().height, 50u);
  EXPECT_TRUE(wanted_tiles({0, 0, 0, 0}, 100, 0, 0).empty());

  // Leftovers of other scales: the farthest scale first, the current key left out.
  std::map<TileKey, PageTex> held;
  const std::uint64_t k = quantise(4);
  held[{0, quantise(1), 0, 0}] = {};
  held[{0, quantise(3), 0, 0}] = {};
  held[{0, quantise(16), 0, 0}] = {};
  held[{0, k, 0, 0}] = {};
  held[{1, quantise(1), 0, 0}] = {};
  const auto order = leftover_tiles(held, 0, k, 4);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_FLOAT_EQ(order[0].scale, 1);  // |ln 1/4| ties with |ln 4|: map order holds
  EXPECT_FLOAT_EQ(order[1].scale, 16);
  EXPECT_FLOAT_EQ(order[2].scale, 3);
}

TEST(PageSurface, EmptyOrderFailedPageShadowOutlineAndTilesOfABigPage) {
  Harness h;
  Surface none({});
  DocView view;
  view.page = 4;
  const auto empty = none.run(h, view);
  EXPECT_TRUE(empty.wanted.empty());
  EXPECT_TRUE(empty.on_screen.empty());
  EXPECT_EQ(view.page, 4u);

  // A failed page still gets its shadow (the blurred texture is in use) and its outline
  // in the border colour at 80 %, drawn outside the page.
  Surface one({{100, 100, 200, 200}});
  DocView failed;
  failed.render.render_errors[0] = "broken";
  folium_ui::testing::Painted painted;
  one.in.border = {200, 100, 50, 255};
  folium_ui::testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) {
    painted = folium_ui::testing::painted_by(ui, [&] { page_surface(ui, one.in, failed); });
  });
  EXPECT_TRUE(h.ctx().textures().get(loom_ui::gui::kShadowAddress, 64, 64));
  const folium_ui::theme::Color outline{160, 80, 40, 204};
  EXPECT_EQ(outline_colour(one.in.border), outline);
  const Rect drawn = painted.bounds_of(outline);
  // Centred half a width outside the page (99.75 and 200.25) with the toolkit's 1.5-point
  // anti-aliasing fringe on each side.
  EXPECT_NEAR((drawn.x0 + drawn.x1) / 2, 150, 0.01);
  EXPECT_NEAR(drawn.x1 - drawn.x0, 100.5f + 3, 0.25f);

  // A too-big page on screen wants its capped whole image and the tiles of its visible
  // part, the middle one first.
  Surface big({{0, 0, 1000, 1000}});
  big.pages[0].size = {612, 792};
  big.in.raster_scale = 8;
  big.in.scale_key = quantise(8);
  big.in.visible = {0, 0, 500, 500};
  DocView v;
  const auto out = big.run(h, v);
  ASSERT_GE(out.wanted.size(), 2u);
  EXPECT_FALSE(out.wanted[0].tile);
  for (std::size_t i = 1; i < out.wanted.size(); ++i) {
    ASSERT_TRUE(out.wanted[i].tile);
    EXPECT_EQ(out.wanted[i].key, quantise(8));
    EXPECT_EQ(out.wanted[i].tile->x % 1584, 0u);
  }
}

// A text layer of one line of ten glyphs over view (0, 0)–(75, 10) of a 75-point page.
std::shared_ptr<folium_render::text::PageText> one_line() {
  auto text = std::make_shared<folium_render::text::PageText>();
  for (int i = 0; i < 10; ++i) {
    folium_render::text::TextGlyph g;
    g.text = "x";
    g.rect = {7.5f * static_cast<float>(i), 0, 7.5f * static_cast<float>(i + 1), 10};
    text->push(g, 0, false);
  }
  return text;
}

TEST(PageSurface, HandDragPansAndNothingElseReacts) {
  Harness h;
  Surface s({{100, 100, 400, 400}});
  s.in.route.tool.kind = QuickTool::Kind::Hand;
  DocView view;
  view.render.text_layers[0] = one_line();
  view.scrolling.scroll = {0, 300};
  drag(h, s, view, {200, 200}, {200, 120});
  EXPECT_FLOAT_EQ(view.scrolling.scroll.y, 380);
  EXPECT_FALSE(tool_state(h.ctx(), view).area_drag);
  EXPECT_FALSE(tool_state(h.ctx(), view).pending_markup);
  // Over the text neither: no selection, and the hand stays the pointer.
  drag(h, s, view, {110, 105}, {390, 110});
  EXPECT_FALSE(view.text_selection);
  EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::OpenHand);
  view.render.text_layers.clear();
  // Hovered: the open hand; while dragging the grabbing one.
  h.move({250, 250});
  s.run(h, view);
  EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::OpenHand);

  // The same drag with Redact marks an area; without bit 4 it does nothing.
  s.in.route.tool.kind = QuickTool::Kind::Redact;
  drag(h, s, view, {150, 150}, {250, 250});
  ASSERT_TRUE(tool_state(h.ctx(), view).pending_markup);
  tool_state(h.ctx(), view).pending_markup.reset();
  s.in.route.permissions = tool_permissions(true, true, 32);
  EXPECT_FALSE(s.in.route.permissions.may_modify);
  drag(h, s, view, {150, 150}, {250, 250});
  EXPECT_FALSE(tool_state(h.ctx(), view).pending_markup);
  // Nor over text: the text is not marked either.
  view.render.text_layers[0] = one_line();
  drag(h, s, view, {110, 105}, {390, 110});
  EXPECT_FALSE(tool_state(h.ctx(), view).pending_markup);
  // While the middle button pans no stage sees the drag.
  s.in.route.permissions = {true, true, true, true};
  s.in.route.input_blocked = true;
  drag(h, s, view, {150, 150}, {250, 250});
  EXPECT_FALSE(tool_state(h.ctx(), view).pending_markup);
  EXPECT_FALSE(tool_state(h.ctx(), view).area_drag);
  s.in.route.tool.kind = QuickTool::Kind::Select;
  view.text_selection.reset();
  drag(h, s, view, {110, 105}, {390, 110});
  EXPECT_FALSE(view.text_selection);
  // Unblocked, the same drag selects the line (a fresh press, not a second one).
  s.in.route.input_blocked = false;
  view.presses.last_time = -1e9;
  drag(h, s, view, {110, 105}, {390, 110});
  EXPECT_EQ(view.selected_text(), "xxxxxxxxxx");
}

TEST(PageSurface, PagesNearTheViewRunTheirStagesFartherOnesNone) {
  Harness h;
  // 300 points below the visible part: painted (its tools run); 500 below: nothing.
  Surface s({{100, 1100, 200, 1200}, {100, 1300, 200, 1400}});
  DocView view;
  const auto out = s.run(h, view);
  EXPECT_EQ(out.painted, std::vector<std::size_t>{0});
  EXPECT_TRUE(out.on_screen.empty());
  // The text layer of the near page paints its selection; the far page paints nothing.
  for (std::uint64_t p : {0u, 1u}) {
    view.render.text_layers[p] = one_line();
    view.text_selection = std::pair{Selection::range(0, 9), p};
    const folium_ui::testing::Painted shown = painted(h, s, view);
    EXPECT_EQ(shown.has({16, 34, 66, 70}), p == 0) << p;
  }
}

TEST(PageSurface, ASecondaryClickForgetsTheContextLink) {
  Harness h;
  Surface s({{100, 100, 400, 400}});
  DocView view;
  tool_state(h.ctx(), view).context_link = std::pair{std::uint64_t{0}, std::uint64_t{3}};
  h.move({200, 200});
  s.run(h, view);
  EXPECT_TRUE(tool_state(h.ctx(), view).context_link);
  h.press(1);
  s.run(h, view);
  h.release(1);
  s.run(h, view);
  EXPECT_FALSE(tool_state(h.ctx(), view).context_link);
}

TEST(Routing, PermissionsToolNamesAndWhoSelectsText) {
  EXPECT_EQ(tool_permissions(false, false, 0), ToolPermissions{});
  EXPECT_EQ(tool_permissions(true, false, 0), (ToolPermissions{true, true, true, true}));
  EXPECT_EQ(tool_permissions(true, true, 256), (ToolPermissions{false, true, false, false}));
  EXPECT_EQ(tool_permissions(true, true, 1024), (ToolPermissions{false, false, false, true}));
  EXPECT_EQ(tool_permissions(true, true, 8), (ToolPermissions{false, false, true, true}));
  QuickTool t;
  t.kind = QuickTool::Kind::Comment;
  t.comment = CommentTool::StrikeOut;
  EXPECT_EQ(quick_tool_name(t), "strikeout");
  t.kind = QuickTool::Kind::SignArea;
  t.certify = true;
  EXPECT_EQ(quick_tool_name(t), "certify");
  t.kind = QuickTool::Kind::CustomStamp;
  t.index = 2;
  EXPECT_EQ(quick_tool_name(t), "custom-stamp-2");
  EXPECT_EQ(comment_tool_named("eraser"), CommentTool::Eraser);
  EXPECT_FALSE(comment_tool_named("pen"));

  RouteInput in;
  in.tool.kind = QuickTool::Kind::Select;
  EXPECT_TRUE(selects_text(in));
  in.preparing = true;
  EXPECT_FALSE(selects_text(in));
  in.tool.kind = QuickTool::Kind::Comment;
  in.tool.comment = CommentTool::Replace;
  EXPECT_TRUE(selects_text(in));
  in.tool.comment = CommentTool::Ink;
  EXPECT_FALSE(selects_text(in));
  in.tool.comment = CommentTool::Highlight;
  EXPECT_FALSE(area_drag_applies(in));
  in.permissions.may_annotate = true;
  EXPECT_TRUE(area_drag_applies(in));
}

// A page whose text layer has one word at view (10, 10)–(40, 20).
std::shared_ptr<folium_render::text::PageText> one_word() {
  auto text = std::make_shared<folium_render::text::PageText>();
  folium_render::text::TextGlyph g;
  g.text = "w";
  g.rect = {10, 10, 40, 20};
  text->push(g, 0, false);
  return text;
}

TEST(AreaMarks, SmallDragsClippingTextStartsAndRotation) {
  Harness h;
  Surface s({{100, 100, 400, 400}}, 300);
  s.in.route.tool.kind = QuickTool::Kind::Redact;
  DocView view;
  // A 2-pixel drag marks nothing.
  drag(h, s, view, {150, 150}, {250, 152});
  EXPECT_FALSE(tool_state(h.ctx(), view).pending_markup);
  EXPECT_FALSE(tool_state(h.ctx(), view).area_drag);
  // Off the page: only the part inside it (user y grows upwards).
  drag(h, s, view, {300, 300}, {450, 500});
  ASSERT_TRUE(tool_state(h.ctx(), view).pending_markup);
  EXPECT_EQ(tool_state(h.ctx(), view).pending_markup->page, 0u);
  ASSERT_EQ(tool_state(h.ctx(), view).pending_markup->quads.size(), 1u);
  const std::array<double, 8> clipped{200, 100, 300, 100, 200, 0, 300, 0};
  EXPECT_EQ(tool_state(h.ctx(), view).pending_markup->quads[0], clipped);
  // While it runs the rectangle shows in light red with a red edge.
  const folium_ui::testing::Painted shown =
      painted_mid_drag(h, s, view, {150, 150}, {200, 220}, {220, 240});
  EXPECT_TRUE(shown.has({27, 4, 4, 31}));
  const Rect edge = shown.bounds_of({227, 34, 34, 255});
  EXPECT_NEAR(edge.x0, 150, 1.6);
  EXPECT_NEAR(edge.y1, 240, 1.6);
  h.release();
  s.run(h, view);
  // A drag starting on a word is left to the text selection; over the word the pointer
  // is the I-beam, with Alt the crosshair.
  tool_state(h.ctx(), view).pending_markup.reset();
  view.render.text_layers[0] = one_word();
  h.move({120, 112});
  s.run(h, view);
  EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::Text);
  h.ctx().input().push({InputEvent::Kind::Modifiers,
                        {},
                        0,
                        false,
                        {},
                        {},
                        static_cast<unsigned>(loom_ui::gui::Modifier::Alt)});
  s.run(h, view);
  EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::Crosshair);
  h.ctx().input().push({InputEvent::Kind::Modifiers, {}, 0, false, {}, {}, 0});
  drag(h, s, view, {120, 112}, {300, 300});
  // The text selection marks the word, not the dragged rectangle.
  ASSERT_TRUE(tool_state(h.ctx(), view).pending_markup);
  const std::array<double, 8> word{10, 290, 40, 290, 10, 280, 40, 280};
  ASSERT_EQ(tool_state(h.ctx(), view).pending_markup->quads.size(), 1u);
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_NEAR(tool_state(h.ctx(), view).pending_markup->quads[0][i], word[i], 1e-3) << i;
  tool_state(h.ctx(), view).pending_markup.reset();
  view.render.text_layers.clear();
  // Turned by the view, the quadrilateral still runs from the user rectangle's corners.
  view.view_rotation = 90;
  s.in.route.tool.kind = QuickTool::Kind::Comment;
  s.in.route.tool.comment = CommentTool::Highlight;
  drag(h, s, view, {110, 120}, {160, 200});
  ASSERT_TRUE(tool_state(h.ctx(), view).pending_markup);
  const auto& q = tool_state(h.ctx(), view).pending_markup->quads[0];
  EXPECT_LT(q[0], q[2]);  // upper-left x < upper-right x
  EXPECT_EQ(q[1], q[3]);  // same top
  EXPECT_GT(q[1], q[5]);  // top above bottom
  EXPECT_EQ(q[0], q[4]);  // left edges agree
}

TEST(AreaMarks, AFinishedRectangleReachesTheSessionAsRedactionMarks) {
  folium_ui::testing::BlankPageApp w;
  Harness& h = w.h;
  auto& app = w.app;
  ASSERT_EQ(app->tabs.size(), 1u);
  auto& view = w.view();
  ASSERT_TRUE(w.page_drawn());
  tools_of(*app).active_page_tool = folium_ui::PageTool::Redact;
  const Rect page = view.drawn.page_rects[0].second;
  const Vec2 a{page.x0 + 40, page.y0 + 40};
  // 120 by 80 pixels in four even steps.
  w.drag([&](float f) { return Vec2{a.x + 120.0f * f, a.y + 80.0f * f}; });
  EXPECT_FALSE(tool_state(h.ctx(), view).pending_markup);
  const auto* doc = app->session.get(view.doc);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(app->notice.text || !doc->info.annotations.empty());
}

TEST(AutoScroll, PressesThatStartPanningAndOnesThatDoNot) {
  Harness h;
  folium_ui::AutoScroll pan;
  Vec2 moved;
  const Rect pages{0, 0, 600, 500};
  auto run = [&](const std::function<void(loom_ui::gui::Ui&)>& extra = {}) {
    folium_ui::testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) {
      if (extra) extra(ui);
      moved = pan.update(ui, pages);
      pan.paint(ui);
    });
  };
  h.move({100, 100});
  run();
  h.press(kMiddle);
  run();
  EXPECT_TRUE(pan.active);
  EXPECT_TRUE(pan.claimed);
  EXPECT_EQ(moved, (Vec2{0, 0}));  // the press frame
  h.move({100, 130});
  run();
  EXPECT_EQ(moved, (Vec2{0, 30}));
  EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::Grabbing);
  // Losing the window's focus stops panning for good.
  h.ctx().input().push({InputEvent::Kind::Focus, {}, 0, false});
  run();
  EXPECT_FALSE(pan.active);
  h.ctx().input().push({InputEvent::Kind::Focus, {}, 0, true});
  h.move({100, 160});
  run();
  EXPECT_FALSE(pan.active);
  EXPECT_EQ(moved, (Vec2{0, 0}));
  h.release(kMiddle);
  run();
  run();
  EXPECT_FALSE(pan.claimed);

  // A popup above the pages takes the press.
  const auto popup = [](loom_ui::gui::Ui& ui) {
    auto layer = ui.ctx().layer_ui("popup", {50, 50, 200, 200});
    (void)layer.interact("menu", {50, 50, 200, 200}, loom_ui::gui::Role::Group, "menu");
  };
  run(popup);
  h.press(kMiddle);
  run(popup);
  EXPECT_FALSE(pan.active);
  h.release(kMiddle);
  run(popup);
  // A text field with the keyboard focus keeps the press from panning.
  loom_ui::gui::Id field = 0;
  const auto text_field = [&](loom_ui::gui::Ui& ui) {
    field = ui.interact("field", {400, 400, 500, 420}, loom_ui::gui::Role::TextField, "field").id;
  };
  run(text_field);
  h.ctx().request_focus(field);
  run(text_field);
  run(text_field);
  ASSERT_EQ(h.ctx().focused(), field);
  h.press(kMiddle);
  run(text_field);
  EXPECT_FALSE(pan.active);
}

TEST(ZoomDelta, APinchBeatsTheRecordedFactor) {
  Harness h;
  float got = 0;
  folium_ui::testing::frame(
      h, 0, [&](loom_ui::gui::Ui& ui) { got = folium_ui::motion::zoom_delta(ui.ctx()); });
  EXPECT_FLOAT_EQ(got, 1);
  folium_ui::motion::record_pinch(h.ctx(), 1.5f);
  folium_ui::motion::record_pinch(h.ctx(), 2.0f);
  float again = 0;
  folium_ui::testing::frame(h, 0, [&](loom_ui::gui::Ui& ui) {
    got = folium_ui::motion::zoom_delta(ui.ctx());
    again = folium_ui::motion::zoom_delta(ui.ctx());
  });
  EXPECT_FLOAT_EQ(got, 3.0f);
  EXPECT_FLOAT_EQ(again, 3.0f);
  // The next pass has no pinch.
  folium_ui::testing::frame(
      h, 0, [&](loom_ui::gui::Ui& ui) { got = folium_ui::motion::zoom_delta(ui.ctx()); });
  EXPECT_FLOAT_EQ(got, 1);
}

TEST(ZoomDelta, ThePinchTheRecordedFactorAndTheToolkitsCtrlWheelInThatOrder) {
  namespace wheel = folium_ui::wheel;
  Harness h;
  auto app = folium_ui::FoliumApp::create();
  const unsigned ctrl = static_cast<unsigned>(loom_ui::gui::Modifier::Control);
  const auto frame = [&](std::vector<wheel::Event> events, double now) {
    wheel::RawInput raw{std::move(events)};
    wheel::raw_input_hook(app->prefs, document_area_of(*app).wheel(), h.ctx(), raw);
    h.ctx().input().push({.kind = InputEvent::Kind::Modifiers, .mods = ctrl});
    h.ctx().input().push({.kind = InputEvent::Kind::Wheel, .wheel = {0, 1}, .mods = ctrl});
    float got = 0;
    h.frame(now, [&](loom_ui::gui::Ui& ui) {
      wheel::motion_step(app->prefs, document_area_of(*app).motion(), document_area_of(*app).wheel(), ui.ctx());
      got = folium_ui::motion::zoom_delta(ui.ctx());
    });
    return got;
  };
  const wheel::WheelEvent line{{0, 1}, wheel::Unit::Lines, wheel::Phase::Move, {.command = true}};
  // Animations off: the motion step records the Ctrl+wheel factor, and a pinch beats it.
  app->prefs.animation_effects = folium_ui::motion::AnimationEffects::Off;
  EXPECT_FLOAT_EQ(frame({line, wheel::PinchEvent{2.0f}}, 1), 2.0f);
  const float recorded = frame({line}, 2);
  EXPECT_NE(recorded, 1.0f);
  EXPECT_NE(recorded, 1.1f);
  // Animations on: nothing is recorded, the toolkit's own Ctrl+wheel step counts.
  app->prefs.animation_effects = folium_ui::motion::AnimationEffects::On;
  EXPECT_FLOAT_EQ(frame({line}, 3), 1.1f);
}

// ---- The crop tool ----

std::optional<folium_engine::Rect> cropped(const DocView& view) {
  if (!view.queued_edit) return std::nullopt;
  const auto* box = view.queued_edit->get_if<folium_engine::Edit::SetPageBox>();
  if (box == nullptr || box->box != folium_engine::Edit::BoxKind::CropBox) return std::nullopt;
  const auto* rect = std::get_if<folium_engine::Rect>(&box->setting.value);
  return rect ? std::optional(*rect) : std::nullopt;
}

// The crop rectangle waiting in the view, within single-precision rounding of `want`.
void expect_crop(const DocView& view, const folium_engine::Rect& want) {
  const auto got = cropped(view);
  ASSERT_TRUE(got);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR((*got)[i], want[i], 1e-3) << i;
}

TEST(Crop, TheSmallestSelectionAndThePageEdge) {
  Harness h;
  Surface s({{100, 100, 400, 400}}, 300);
  s.in.route.tool.kind = QuickTool::Kind::Crop;
  DocView view;
  // 3 by 200 crops nothing; 4 by 4 does.
  drag(h, s, view, {150, 150}, {153, 350});
  EXPECT_FALSE(view.queued_edit);
  drag(h, s, view, {150, 150}, {154, 154});
  expect_crop(view, {50, 246, 54, 250});
  EXPECT_EQ(view.queued_edit->label().text(), "Crop page");
  // Beyond the page the selection stops at its edge.
  drag(h, s, view, {300, 300}, {450, 500});
  expect_crop(view, {200, 0, 300, 100});
  EXPECT_FALSE(tool_state(h.ctx(), view).crop_drag);
  // Over the page the pointer is the crosshair.
  h.move({200, 200});
  s.run(h, view);
  EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::Crosshair);
}

TEST(Crop, TheShadeLeavesTheSelectionClearAndOutlinesIt) {
  Harness h;
  Surface s({{100, 100, 400, 400}});
  s.in.route.tool.kind = QuickTool::Kind::Crop;
  DocView view;
  const folium_ui::testing::Painted shown =
      painted_mid_drag(h, s, view, {150, 160}, {200, 200}, {250, 300});
  const Rect shade = shown.bounds_of({0, 0, 0, 70});
  EXPECT_NEAR(shade.x0, 100, 1);
  EXPECT_NEAR(shade.y0, 100, 1);
  EXPECT_NEAR(shade.x1, 400, 1);
  EXPECT_NEAR(shade.y1, 400, 1);
  const Rect outline = shown.bounds_of({20, 115, 230, 255});
  EXPECT_NEAR(outline.x0, 150, 1.1);
  EXPECT_NEAR(outline.y0, 160, 1.1);
  EXPECT_NEAR(outline.x1, 250, 1.1);
  EXPECT_NEAR(outline.y1, 300, 1.1);
  // No shade vertex lies inside the selection.
  for (const auto& v : shown.vertices)
    if (v.col == loom_ui::gui::to_straight({0, 0, 0, 70})) {
      EXPECT_FALSE(v.pos.x > 151 && v.pos.x < 249 && v.pos.y > 161 && v.pos.y < 299)
          << v.pos.x << ", " << v.pos.y;
    }
  h.release();
  s.run(h, view);
  expect_crop(view, {12.5, 25, 37.5, 60});
}

TEST(Crop, TurnedPageAndTurnedViewCropTheMatchingQuarter) {
  Harness h;
  // A 200 × 100 page turned by /Rotate 90 shows 100 × 200; the view turns it back to a
  // 200 × 100 picture on the screen.
  Surface s({{100, 100, 300, 200}});
  s.pages[0].visible_box = {0, 0, 200, 100};
  s.pages[0].size = {100, 200};
  s.pages[0].rotation = 90;
  s.in.route.tool.kind = QuickTool::Kind::Crop;
  DocView view;
  view.view_rotation = 90;
  // The displayed top-left quarter is the bottom-right quarter of user space.
  drag(h, s, view, {100, 100}, {200, 150});
  expect_crop(view, {100, 0, 200, 50});
}

TEST(Crop, ADoubleClickMakesThePageCurrentAndAsksForPageBoxes) {
  Harness h;
  Surface s({{0, 0, 100, 100}, {0, 120, 100, 220}});
  s.in.route.tool.kind = QuickTool::Kind::Crop;
  DocView view;
  view.page = 0;
  h.move({50, 170});
  s.run(h, view, 1);
  for (int i = 0; i < 2; ++i) {
    h.press();
    s.run(h, view, 1);
    h.release();
    s.run(h, view, 1);
  }
  EXPECT_EQ(view.page, 1u);
  EXPECT_TRUE(tool_state(h.ctx(), view).page_boxes_wanted);
  EXPECT_FALSE(view.queued_edit);
}

TEST(Crop, ADocumentThatMayNotChangePagesShowsNotAllowedAndCropsNothing) {
  Harness h;
  Surface s({{100, 100, 400, 400}});
  s.in.route.tool.kind = QuickTool::Kind::Crop;
  s.in.route.permissions.may_change_pages = false;
  DocView view;
  h.move({200, 200});
  s.run(h, view);
  EXPECT_EQ(loom_ui::gui::shown_shape(h.ctx()), loom_ui::gui::Shape::NotAllowed);
  drag(h, s, view, {150, 150}, {300, 300});
  EXPECT_FALSE(view.queued_edit);
  EXPECT_FALSE(tool_state(h.ctx(), view).crop_drag);
}

// ---- The signature area ----

TEST(SignArea, ADraggedRectangleWaitsInUserSpaceWithTheCertifyChoice) {
  struct Case {
    bool certify;
    Vec2 from, to;
    std::optional<std::array<double, 4>> area;
  };
  const Case cases[] = {
      {false, {150, 150}, {153, 350}, std::nullopt},  // too thin
      {false, {150, 150}, {250, 200}, std::array<double, 4>{50, 200, 150, 250}},
      {true, {300, 300}, {450, 500}, std::array<double, 4>{200, 0, 300, 100}},  // stops at the edge
  };
  for (const Case& c : cases) {
    Harness h;
    Surface s({{100, 100, 400, 400}}, 300);
    s.in.route.tool.kind = QuickTool::Kind::SignArea;
    s.in.route.tool.certify = c.certify;
    DocView view;
    drag(h, s, view, c.from, c.to);
    auto& state = tool_state(h.ctx(), view);
    EXPECT_FALSE(state.sign_drag);
    EXPECT_FALSE(view.queued_edit);
    ASSERT_EQ(state.sign_area_request.has_value(), c.area.has_value());
    if (!c.area) continue;
    EXPECT_EQ(state.sign_area_request->page, 0u);
    EXPECT_EQ(state.sign_area_request->certify, c.certify);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(state.sign_area_request->rect[i], (*c.area)[i], 1e-3) << i;
  }
}

TEST(Crop, ToUserOnAnEmptyPageStaysFinite) {
  std::vector<PageInfo> pages(1);
  pages[0].size = {0, 0};
  pages[0].visible_box = {5, 7, 5, 7};
  const PageXform xf{{10, 10, 10, 10}, {0, 0}, 0};
  const auto [x, y] = crop::to_user(xf, pages, 0, {40, 40});
  EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 7);
}

TEST(Crop, TheCommandChoosesTheToolAndAPageDoubleClickOpensPageBoxes) {
  folium_ui::testing::BlankPageApp w;
  Harness& h = w.h;
  auto& app = w.app;
  auto& view = w.view();
  ASSERT_TRUE(w.page_drawn());
  ASSERT_TRUE(app->execute("page.crop"));
  EXPECT_EQ(tools_of(*app).active_page_tool, folium_ui::PageTool::Crop);
  ASSERT_TRUE(app->notice.text);
  const Rect page = view.drawn.page_rects[0].second;
  h.move({page.x0 + 40, page.y0 + 40});
  w.frame();
  for (int i = 0; i < 2; ++i) {
    h.press();
    w.frame();
    h.release();
    w.frame();
  }
  EXPECT_EQ(app->dialog, folium_ui::Dialog{folium_ui::DialogId{"PageBoxes"}});
}

}  // namespace
