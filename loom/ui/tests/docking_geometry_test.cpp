/*
 * Checks the arithmetic behind docking: dividing a rectangle around a handle, fitting tabs into a
 * strip, and finding where a dragged tab would land. Inputs are plain numbers and no window is
 * opened. Rectangles are compared exactly, while tab widths are compared with a small tolerance.
 * Input that the geometry functions refuse shows up as an empty result, so the tests assert that a
 * result exists before reading its fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "loom/ui/docking/split_geometry.hpp"
#include "loom/ui/docking/tab_fit.hpp"
#include "loom/ui/docking/targets.hpp"
#include "docking_panel.hpp"

namespace {

using loom_ui::layout::geometry::Rect;
using loom_ui::layout::geometry::split_rect;
using loom_ui::layout::geometry::SplitAxis;
using loom_ui::layout::geometry::SplitSize;
using namespace docktest;
namespace tg = loom_ui::docking::targets;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(SplitRect, DividesAlongTheAxis) {
  // The handle takes 4 of the 100 units and leaves 96; half of that is 48, so the handle spans 48
  // to 52 and the second pane starts at 52.
  auto half = split_rect({0, 0, 100, 20}, SplitAxis::Horizontal, SplitSize::ratio(0.5f), 4, 0);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->first, (Rect{0, 0, 48, 20}));
  EXPECT_EQ(half->handle, (Rect{48, 0, 52, 20}));
  EXPECT_EQ(half->second, (Rect{52, 0, 100, 20}));
  EXPECT_EQ(half->available, 96);

  // Fixing the second pane leaves the first with the remainder: 96 - 30 = 66.
  auto fixed =
      split_rect({0, 0, 100, 20}, SplitAxis::Horizontal, SplitSize::fixed_second(30), 4, 0);
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->first_size, 66);

  // A vertical split cuts y and leaves x alone; with no gap the panes meet at y = 10.
  auto vertical =
      split_rect({10, 0, 30, 100}, SplitAxis::Vertical, SplitSize::fixed_first(10), 0, 0);
  ASSERT_TRUE(vertical);
  EXPECT_EQ(vertical->first, (Rect{10, 0, 30, 10}));
  EXPECT_EQ(vertical->second, (Rect{10, 10, 30, 100}));

  // A minimum above half the available extent is halved: both panes get half.
  auto big_min =
      split_rect({0, 0, 100, 10}, SplitAxis::Horizontal, SplitSize::fixed_first(5), 0, 80);
  ASSERT_TRUE(big_min);
  // The requested 5 is raised to the effective minimum, which is 50 and not 80.
  EXPECT_EQ(big_min->first_size, 50);

  // A handle thicker than the rectangle takes it all; zero width still gives a layout.
  auto thick = split_rect({0, 0, 3, 10}, SplitAxis::Horizontal, SplitSize::ratio(0.5f), 8, 0);
  ASSERT_TRUE(thick);
  EXPECT_EQ(thick->handle, (Rect{0, 0, 3, 10}));
  EXPECT_EQ(thick->first.width(), 0);
  EXPECT_EQ(thick->second.width(), 0);
  EXPECT_TRUE(split_rect({5, 0, 5, 10}, SplitAxis::Horizontal, SplitSize::ratio(0.5f), 4, 0));
}

TEST(SplitRect, RefusesUnusableInput) {
  const SplitSize half = SplitSize::ratio(0.5f);
  // A row spoils one argument and keeps the others usable, so a failing row points to a single
  // check.
  struct Case {
    Rect rect;
    SplitSize size;
    float gap, minimum;
  } cases[] = {
      {{10, 0, 0, 10}, half, 4, 0},    // inverted
      {{0, 0, kInf, 10}, half, 4, 0},  // corner not finite
      {{kNaN, 0, 10, 10}, half, 4, 0},
      {{0, 0, 100, 10}, SplitSize::ratio(kNaN), 4, 0},
      {{0, 0, 100, 10}, SplitSize::fixed_first(kInf), 4, 0},
      {{0, 0, 100, 10}, half, -1, 0},
      {{0, 0, 100, 10}, half, kInf, 0},
      {{0, 0, 100, 10}, half, 4, -1},
      {{0, 0, 100, 10}, half, 4, kNaN},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(split_rect(c.rect, SplitAxis::Horizontal, c.size, c.gap, c.minimum));
  // Negative zero compares equal to zero and must pass; a test of the sign bit would refuse it.
  EXPECT_TRUE(split_rect({0, 0, 100, 10}, SplitAxis::Horizontal, half, -0.0f, -0.0f));
}

TEST(SplitRect, ResizedKeepsTheKindAndStopsAtTheMinimum) {
  // 104 minus the gap of 4 leaves 100 available, so a move of 25 is worth 0.25 of the ratio.
  auto l = split_rect({0, 0, 104, 10}, SplitAxis::Horizontal, SplitSize::ratio(0.5f), 4, 0);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->resized(SplitSize::ratio(0.5f), 25, 0), SplitSize::ratio(0.75f));
  EXPECT_EQ(l->resized(SplitSize::fixed_first(50), 10, 0), SplitSize::fixed_first(60));
  // Moving the handle forward shrinks the second pane, hence 50 - 10 = 40.
  EXPECT_EQ(l->resized(SplitSize::fixed_second(50), 10, 0), SplitSize::fixed_second(40));
  // Overshooting is clamped and not refused: this stops at the minimum of 20, and the next one at
  // a ratio of 1.
  EXPECT_EQ(l->resized(SplitSize::fixed_first(50), -500, 20), SplitSize::fixed_first(20));
  EXPECT_EQ(l->resized(SplitSize::ratio(0.5f), 500, 0), SplitSize::ratio(1.0f));
  EXPECT_FALSE(l->resized(SplitSize::ratio(0.5f), kNaN, 0));
  EXPECT_FALSE(l->resized(SplitSize::ratio(kInf), 1, 0));
  EXPECT_FALSE(l->resized(SplitSize::ratio(0.5f), 1, -1));
  // The handle fills the whole width here. The layout itself is valid, but with nothing available
  // a move cannot be expressed as a ratio, so resizing is refused.
  auto none = split_rect({0, 0, 4, 10}, SplitAxis::Horizontal, SplitSize::ratio(0.5f), 4, 0);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->resized(SplitSize::ratio(0.5f), 1, 0));
}

using Pairs = std::vector<std::pair<std::size_t, float>>;
using Indexes = std::vector<std::size_t>;

void expect_visible(const loom_ui::tabs::TabFit& fit, const Pairs& want) {
  // A failed assertion returns from this helper alone. That keeps the loop from indexing past the
  // end, while the calling test carries on with its next checks.
  ASSERT_EQ(fit.visible.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(fit.visible[i].first, want[i].first);
    EXPECT_NEAR(fit.visible[i].second, want[i].second, 1e-3) << "tab " << want[i].first;
  }
}

TEST(TabFit, NarrowsThenOverflows) {
  using loom_ui::tabs::fit;
  // In the row with six tabs of 100, the strip of 200 first gives 40 to the button. The remaining
  // 160 holds two tabs at the minimum of 60, so tab 0 and the active tab 4 stay and share it at 80
  // each. With widths 100 and 30 in 100 units, the narrow tab keeps its 30, although that is below
  // the minimum, and the wide one gives way to 70.
  struct Case {
    std::vector<float> widths;
    std::size_t active;
    float available, minimum, button;
    Pairs visible;
    Indexes hidden;
    float overflow;
  } cases[] = {
      {{128, 128}, 0, 192, 0, 22, {{0, 96}, {1, 96}}, {}, 0},
      {{100, 30}, 0, 100, 40, 22, {{0, 70}, {1, 30}}, {}, 0},
      {{100, 100, 100, 100, 100, 100}, 4, 200, 60, 40, {{0, 80}, {4, 80}}, {1, 2, 3, 5}, 40},
      {{50, 60}, 0, 200, 40, 22, {{0, 50}, {1, 60}}, {}, 0},   // fits as it is
      {{300}, 0, 100, 140, 22, {{0, 100}}, {}, 0},             // one tab: the whole strip
      {{kNaN, 50}, 0, 100, 40, 22, {{0, 0}, {1, 50}}, {}, 0},  // NaN counts as 0
      {{100, 100, 100}, 0, 0, 40, 22, {{0, 0}}, {1, 2}, 0},    // no room: active only
      {{100, 100, 100}, 9, -5, 40, 22, {{2, 0}}, {0, 1}, 0},   // index past the end
  };
  for (const auto& c : cases) {
    auto f = fit(c.widths, c.active, c.available, c.minimum, c.button);
    expect_visible(f, c.visible);
    EXPECT_EQ(f.hidden, c.hidden);
    // Overflow is the width given to the button. It is 0 when nothing is hidden, and also when
    // there is no room at all.
    EXPECT_EQ(f.overflow, c.overflow);
  }
  EXPECT_TRUE(fit({}, 0, 100, 40, 22).visible.empty());
}

TEST(TabFit, SqueezeCutsLaterTabsWhenEvenTheMinimumDoesNotFit) {
  std::vector<float> widths{100, 100, 100};
  std::vector<std::size_t> chosen{0, 1, 2};
  // Three tabs at the minimum of 40 need 120 units. With 100 available, the first two get 40 and
  // the last gets the remaining 20.
  auto s = loom_ui::tabs::squeeze(widths, chosen, 100, 40);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_NEAR(s[0].second, 40, 1e-3);
  EXPECT_NEAR(s[1].second, 40, 1e-3);
  EXPECT_NEAR(s[2].second, 20, 1e-3);
}

TEST(DropZone, NearestSideWithinAQuarter) {
  const Rect r{0, 0, 100, 100};
  // A quarter of the side is 25, and the limit itself still counts as the side: 25 is Left, 25.001
  // is Center. At equal distances the horizontal side wins, so 10,10 is Left and not Top, and
  // 90,90 is Right and not Bottom.
  struct Case {
    float x, y;
    std::optional<Zone> zone;
  } cases[] = {
      {50, 50, Zone::Center},   {25, 50, Zone::Left},  {25.001f, 50, Zone::Center},
      {50, 10, Zone::Top},      {10, 10, Zone::Left},  {90, 50, Zone::Right},
      {50, 90, Zone::Bottom},   {90, 90, Zone::Right}, {101, 50, std::nullopt},
      {kNaN, 50, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tg::drop_zone(r, 0, {c.x, c.y}), c.zone) << c.x << "," << c.y;
  // The second argument is the height of a band at the top where no side is offered; the same
  // point gave Left when the band was 0.
  EXPECT_EQ(tg::drop_zone(r, 20, {10, 10}), Zone::Center);  // inside the top band
  EXPECT_FALSE(tg::drop_zone(r, -1, {50, 50}));
  EXPECT_FALSE(tg::drop_zone({0, 0, 0, 100}, 0, {0, 50}));
  // The point is inside and the rectangle is finite, yet its width is beyond what is accepted;
  // zone_rect refuses the same rectangle below.
  EXPECT_FALSE(tg::drop_zone({0, 0, 2e6f, 100}, 0, {10, 50}));
  // The preview covers half of the rectangle, although the pointer must be within a quarter to
  // choose that side.
  EXPECT_EQ(tg::zone_rect(r, Zone::Bottom), (Rect{0, 50, 100, 100}));
  EXPECT_EQ(tg::zone_rect(r, Zone::Left), (Rect{0, 0, 50, 100}));
  EXPECT_FALSE(tg::zone_rect({0, 0, 2e6f, 100}, Zone::Center));
}

// The strip is the top 20 units of rect, so a pointer at y = 10 is over the tabs and one at y =
// 100 is over the body. docked and accepts are neighbouring bools passed by position; swapping
// them would still compile.
tg::DropTarget<Panel> group(std::vector<std::pair<Panel, Rect>> tabs, Rect rect, bool docked,
                            bool accepts, Panel active) {
  return {std::move(tabs), rect,    Rect{rect.x0, rect.y0, rect.x1, rect.y0 + 20},
          docked,          accepts, active};
}

TEST(ResolveDrop, PicksTheTopmostTargetAndItsPlace) {
  // Docked: canvas alone (accepts nothing) on the left, tools + inspector on the right.
  std::vector<tg::DropTarget<Panel>> targets{
      group({{C, {0, 0, 60, 20}}}, {0, 0, 200, 200}, true, false, C),
      group({{T, {200, 0, 260, 20}}, {I, {260, 0, 320, 20}}}, {200, 0, 400, 200}, true, true, T),
  };
  // x = 270 is past T, which ends at 260, and within I, so the drop goes before I. The marker is
  // two units wide, centred on the edge at 260.
  auto strip = tg::resolve_drop<Panel>(targets, C, {270, 10});
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->panel, T);
  EXPECT_EQ(strip->placement, Placement::tab(I));
  EXPECT_EQ(strip->marker, (Rect{259, 0, 261, 20}));

  // Beyond the last tab there is nothing to insert before, so the placement names no tab and the
  // marker sits on the end at 320.
  auto end = tg::resolve_drop<Panel>(targets, C, {350, 10});
  ASSERT_TRUE(end);
  EXPECT_EQ(end->placement, Placement::tab());
  EXPECT_EQ(end->marker, (Rect{319, 0, 321, 20}));

  // Refusing tabs does not rule out splitting: x = 10 is within the left quarter of 200 units, and
  // the preview takes the left half.
  auto side = tg::resolve_drop<Panel>(targets, T, {10, 100});
  ASSERT_TRUE(side);
  EXPECT_EQ(side->panel, C);
  EXPECT_EQ(side->placement, Placement::split(Zone::Left));
  EXPECT_EQ(side->preview, (Rect{0, 0, 100, 200}));

  EXPECT_FALSE(tg::resolve_drop<Panel>(targets, T, {100, 100}));  // canvas takes no tabs
  EXPECT_FALSE(tg::resolve_drop<Panel>(targets, T, {30, 10}));    // nor in its strip
  EXPECT_FALSE(tg::resolve_drop<Panel>(targets, T, {300, 100}));  // own group's middle
  EXPECT_FALSE(tg::resolve_drop<Panel>(targets, T, {500, 100}));  // outside everything
  // Over its own strip the dragged tab goes before the first tab right of the pointer.
  auto own = tg::resolve_drop<Panel>(targets, T, {205, 10});
  ASSERT_TRUE(own);
  EXPECT_EQ(own->placement, Placement::tab(T));

  // A floating window above the docked group decides alone and offers no sides.
  targets.push_back(group({{I, {0, 0, 10, 10}}}, {150, 50, 250, 150}, false, true, I));
  auto floating = tg::resolve_drop<Panel>(targets, T, {160, 100});
  ASSERT_TRUE(floating);
  EXPECT_EQ(floating->panel, I);
  EXPECT_EQ(floating->placement, Placement::split(Zone::Center));
  // The refusal does not fall through to the docked group below, where the same point is within
  // the right quarter.
  EXPECT_FALSE(tg::resolve_drop<Panel>(targets, I, {160, 100}));  // only the dragged tab

  // All tabs hidden: the marker sits at the strip's left edge.
  std::vector<tg::DropTarget<Panel>> hidden{
      group({{I, tg::kEmptyRect}}, {0, 0, 100, 100}, true, true, I)};
  auto h = tg::resolve_drop<Panel>(hidden, T, {50, 10});
  ASSERT_TRUE(h);
  // Centred on 0 the marker would start at -1; it is cut off at the strip's edge, leaving one
  // unit.
  EXPECT_EQ(h->marker, (Rect{0, 0, 1, 20}));
  EXPECT_FALSE(tg::resolve_drop<Panel>({}, T, {50, 10}));
}

TEST(ResolveDrop, EndOfRowStopsAtTheLimit) {
  std::vector<std::pair<Panel, Rect>> tabs{
      {T, {0, 0, 80, 20}}, {I, {80, 0, 150, 20}}, {C, tg::kEmptyRect}};
  // The visible tabs end at 150, the hidden one adds nothing, and the limit cuts the result to
  // 120. y comes from the start point and not from the limit. A NaN limit is ignored, and without
  // tabs the start point is returned.
  EXPECT_EQ(tg::end_of_row<Panel>(tabs, {0, 5}, {120, 0}), (tg::Point{120, 5}));
  EXPECT_EQ(tg::end_of_row<Panel>(tabs, {0, 5}, {kNaN, 0}), (tg::Point{150, 5}));
  EXPECT_EQ(tg::end_of_row<Panel>({}, {10, 5}, {120, 0}), (tg::Point{10, 5}));
}

}  // namespace
