// Camera capture without a window: the corners laid out inside the current page, picked
// within 12 px (the nearer of two), dragged no further than the page's edge and left alone
// on a restricted document; the capture bar's requests as its buttons and slider are pressed
// through the registry.

#include <gtest/gtest.h>

#include <cmath>

#include "../ui_harness.hpp"
#include "folium/ui/camera/capture.hpp"

namespace camera_capture_tests {

using namespace folium_ui;
using camera_ui::CameraCorners;
using camera_ui::CameraPage;
using camera_ui::CameraTab;
using canvas::DocView;
using canvas::PageTurn;
using canvas::PageXform;
using canvas::QuickTool;
using canvas::RouteInput;
using loom_ui::gui::Vec2;
using K = camera_ui::CameraRequest::Kind;

PageXform page_at(Rect rect, Vec2 size) {
  PageXform xf;
  xf.rect = rect;
  xf.size = size;
  return xf;
}

TEST(CameraCorners, LaidOutFivePercentInAndPickedWithinTwelvePixels) {
  const auto corners = camera_ui::laid_out(3, {200, 300});
  EXPECT_EQ(corners.state, CameraCorners::State::Idle);
  EXPECT_EQ(corners.page, 3u);
  const std::array<Vec2, 4> expected{Vec2{10, 15}, Vec2{190, 15}, Vec2{190, 285}, Vec2{10, 285}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(corners.corners[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(corners.corners[i].y, expected[i].y) << i;
  }
  // Shown at twice its size from (100, 50): the top-left corner sits at (120, 80).
  const PageXform xf = page_at({100, 50, 500, 650}, {200, 300});
  const Vec2 at = camera_ui::on_screen(xf, corners.corners[0]);
  EXPECT_FLOAT_EQ(at.x, 120);
  EXPECT_FLOAT_EQ(at.y, 80);
  const struct {
    Vec2 press;
    std::optional<std::uint8_t> corner;
  } presses[] = {
      {{120, 80}, 0}, {{132, 80}, 0}, {{133, 80}, std::nullopt}, {{120 + 9.2f, 80 + 9.2f}, std::nullopt},
      {{480, 620}, 2}, {{300, 300}, std::nullopt},
  };
  for (const auto& p : presses) EXPECT_EQ(camera_ui::grabbed(xf, corners, p.press), p.corner) << p.press.x;
  // A page so small that two corners lie within 12 px of the press: the nearer moves, the
  // lower index on a tie.
  const PageXform tiny = page_at({0, 0, 10, 10}, {10, 10});
  const auto small = camera_ui::laid_out(0, {10, 10});
  EXPECT_EQ(camera_ui::grabbed(tiny, small, {9, 1}), 1);
  EXPECT_EQ(camera_ui::grabbed(tiny, small, {5, 0.5f}), 0);
  // Dragged past the page, a corner stops at its edge.
  const Vec2 out = camera_ui::from_screen(xf, {40, 900});
  EXPECT_FLOAT_EQ(out.x, 0);
  EXPECT_FLOAT_EQ(out.y, 300);
}

TEST(CameraCorners, UserSpaceThroughThePagesRotation) {
  folium_render::inspect::PageInfo page;
  page.visible_box = {0, 0, 600, 400};
  page.size = {400, 600};  // turned a quarter: shown portrait
  page.rotation = 90;
  const camera_ui::Corners user{{{10, 390}, {590, 390}, {590, 10}, {10, 10}}};
  const auto shown = camera_ui::from_user(page, user);
  const auto back = camera_ui::to_user(page, shown);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(back[i].x, user[i].x, 1e-3) << i;
    EXPECT_NEAR(back[i].y, user[i].y, 1e-3) << i;
  }
  // The page's top-left in user space shows at the top-right of the turned page.
  EXPECT_NEAR(shown[0].x, 390, 1e-3);
  EXPECT_NEAR(shown[0].y, 10, 1e-3);
}

// Draws one page surface of 200 × 300 points at (100, 50), twice its size, with the corner
// step, as routing does.
struct Surface {
  folium_ui::testing::Harness h;
  DocView view;
  CameraTab tab;
  RouteInput in;
  double now = 1;
  Surface() {
    in.tool.kind = QuickTool::Kind::EnhanceCamera;
    in.permissions.may_modify = true;
    in.camera = &tab;
  }
  void run() {
    folium_ui::testing::frame(h, now += 0.02, [&](Ui& ui) {
      const Rect rect{100, 50, 500, 650};
      const auto r = ui.interact("page", rect, Role::Group, "", {true, true, false});
      PageTurn turn;
      turn.page = 0;
      turn.xform = page_at(rect, {200, 300});
      turn.response = &r;
      (void)camera_ui::corners_step(ui, in, turn, view);
    });
  }
  void drag(Vec2 from, Vec2 to) {
    h.move(from);
    run();
    h.press(0);
    run();
    h.move({(from.x + to.x) / 2, (from.y + to.y) / 2});
    run();
    h.move(to);
    run();
    h.release(0);
    run();
  }
};

TEST(CameraCorners, TheFirstFrameLaysThemOutAndADragStopsAtTheEdge) {
  Surface s;
  s.run();
  ASSERT_EQ(s.tab.corners.state, CameraCorners::State::Idle);
  EXPECT_FLOAT_EQ(s.tab.corners.corners[0].x, 10);
  s.drag({120, 80}, {20, 10});
  EXPECT_EQ(s.tab.corners.state, CameraCorners::State::Idle);
  EXPECT_FLOAT_EQ(s.tab.corners.corners[0].x, 0);
  EXPECT_FLOAT_EQ(s.tab.corners.corners[0].y, 0);
  // A press 13 px from every corner moves none.
  const auto before = s.tab.corners.corners;
  s.drag({480 - 13, 620}, {300, 300});
  EXPECT_EQ(s.tab.corners.corners, before);
}

TEST(CameraCorners, ARestrictedDocumentMovesNothing) {
  Surface s;
  s.in.permissions.may_modify = false;
  s.h.move({120, 80});
  s.run();
  EXPECT_EQ(s.h.ctx().cursor(), loom_ui::gui::Cursor::NotAllowed);
  s.drag({120, 80}, {20, 10});
  EXPECT_EQ(s.tab.corners.state, CameraCorners::State::Unset);
}

// The capture bar drawn into a row, pressed through the registry.
struct Bar {
  folium_ui::testing::Harness h{{1400, 200}};
  CameraTab tab;
  bool enabled = true;
  double now = 1;
  void run() {
    folium_ui::testing::frame(h, now += 0.02, [&](Ui& ui) {
      Ui row = ui.child("bar", {0, 0, 1400, 48});
      camera_ui::capture_bar(row, tab, enabled, {0, 0, 0, 255});
    });
  }
  std::optional<loom_ui::gui::WidgetNode> widget(Role role, std::string_view label) {
    const auto found = folium_ui::testing::widgets_of(h, role, label);
    if (found.empty()) return std::nullopt;
    return found.front();
  }
  void click(std::string_view label) {
    now += 1;  // apart from the click before, so no two make a double click
    const auto w = widget(Role::Button, label);
    ASSERT_TRUE(w) << label;
    folium_ui::testing::click_over_frames(h, folium_ui::testing::centre(w->bounds),
                               [&] { run(); });
  }
};

// The bar floats within the pages' area: with a side panel taking the window's right, the
// enhanced page's bar keeps "Done" inside that area, on a second row, and a click there
// leaves the capture.
TEST(CameraBar, DoneStaysInsideANarrowPagesArea) {
  for (const float right : {1400.0f, 700.0f, 520.0f}) {
    SCOPED_TRACE(right);
    folium_ui::testing::Harness h{{1400, 400}};
    CameraTab tab;
    tab.page = CameraPage{};
    double now = 1;
    const Rect area{100, 0, right, 400};
    const auto run = [&] {
      folium_ui::testing::frame(h, now += 0.02, [&](Ui& ui) { camera_ui::floating_bar(ui.ctx(), tab, area, true); });
    };
    run();
    run();
    const auto done = folium_ui::testing::widgets_of(h, Role::Button, "Done");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_GE(done[0].bounds.x0, area.x0);
    EXPECT_LE(done[0].bounds.x1, area.x1);
    now += 1;
    folium_ui::testing::click_over_frames(h, folium_ui::testing::centre(done[0].bounds), run);
    ASSERT_TRUE(tab.request);
    EXPECT_EQ(tab.request->kind, K::Leave);
  }
}

TEST(CameraBar, BeforeEnhancingEnhanceNeedsCornersAndCancelAlwaysWorks) {
  Bar b;
  b.run();
  b.run();
  const auto enhance = b.widget(Role::Button, "Enhance page");
  ASSERT_TRUE(enhance);
  EXPECT_TRUE(enhance->flags.disabled);
  b.click("Enhance page");
  EXPECT_FALSE(b.tab.request);
  b.click("Cancel");
  ASSERT_TRUE(b.tab.request);
  EXPECT_EQ(b.tab.request->kind, K::Leave);
  b.tab.request.reset();
  b.tab.corners = camera_ui::laid_out(0, {200, 300});
  b.run();
  EXPECT_FALSE(b.widget(Role::Button, "Enhance page")->flags.disabled);
  b.click("Enhance page");
  ASSERT_TRUE(b.tab.request);
  EXPECT_EQ(b.tab.request->kind, K::Enhance);
}

TEST(CameraBar, LevelsAskOnceForAnotherLevelAndOriginalKeepsTheStrength) {
  Bar b;
  b.tab.page = CameraPage{};
  b.run();
  b.run();
  // The level shown leaves nothing.
  b.click("Colour");
  EXPECT_FALSE(b.tab.request);
  b.click("Greyscale");
  ASSERT_TRUE(b.tab.request);
  EXPECT_EQ(b.tab.request->kind, K::Level);
  EXPECT_EQ(b.tab.page->level, 2);
  b.tab.request.reset();
  b.tab.page->strength = 70;
  b.click("Original");
  EXPECT_EQ(b.tab.page->level, 0);
  EXPECT_EQ(b.tab.page->strength, 70);
  const auto slider = b.widget(Role::Slider, "Clean-up");
  ASSERT_TRUE(slider);
  EXPECT_TRUE(slider->flags.disabled);
  b.click("Colour");
  EXPECT_FALSE(b.widget(Role::Slider, "Clean-up")->flags.disabled);
  EXPECT_EQ(b.tab.page->strength, 70);
  // The turns, named by their tooltips, and the shortcuts.
  b.tab.request.reset();
  b.click("Rotate clockwise");
  ASSERT_TRUE(b.tab.request);
  EXPECT_EQ(b.tab.request->kind, K::Rotate);
  EXPECT_TRUE(b.tab.request->clockwise);
  b.click("Crop pages");
  EXPECT_EQ(b.tab.request->kind, K::Leave);
  EXPECT_EQ(b.tab.request->then, "page.crop");
  b.click("Done");
  EXPECT_EQ(b.tab.request->kind, K::Leave);
}

TEST(CameraBar, ASliderDragAsksOnceOnReleaseAndNotWhenItEndsWhereItWasApplied) {
  Bar b;
  b.tab.page = CameraPage{};
  b.run();
  b.run();
  const auto slider = b.widget(Role::Slider, "Clean-up");
  ASSERT_TRUE(slider);
  const float y = (slider->bounds.y0 + slider->bounds.y1) / 2;
  const float x0 = slider->bounds.x0, x1 = slider->bounds.x1;
  int asked = 0;
  const auto count = [&] {
    b.run();
    if (b.tab.request && b.tab.request->kind == K::Level) ++asked;
    b.tab.request.reset();
  };
  b.h.move({x0 + (x1 - x0) * 0.5f, y});
  count();
  b.h.press(0);
  count();
  for (float f : {0.6f, 0.7f, 0.8f}) {
    b.h.move({x0 + (x1 - x0) * f, y});
    count();
  }
  EXPECT_EQ(asked, 0);
  b.h.release(0);
  count();
  count();
  EXPECT_EQ(asked, 1);
  EXPECT_NE(b.tab.page->strength, 50);
  // Back to the applied strength by a drag: nothing is asked.
  b.tab.page->applied_strength = b.tab.page->strength;
  const double at = b.tab.page->strength / 100.0;
  asked = 0;
  b.h.press(0);
  count();
  b.h.move({x0 + (x1 - x0) * 0.3f, y});
  count();
  b.h.move({x0 + (x1 - x0) * static_cast<float>(at), y});
  count();
  b.tab.page->strength = b.tab.page->applied_strength;  // where it was applied
  b.h.release(0);
  count();
  EXPECT_EQ(asked, 0);
}

}  // namespace camera_capture_tests
