// Page geometry: visible box, displayed size and the view/user conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "folium/render/inspect/page_info.hpp"

namespace {

namespace in = folium_render::inspect;
using Box = std::array<float, 4>;

// Feeds boxes, rotation and user unit to PageInfo::make and checks the values derived from them.
// The first test covers construction with ordinary and broken input; the other two rely on it,
// because the conversions work from the same derived box, size and rotation. View points count
// from the top left of the page as displayed, user points from the lower left of the unrotated
// box.
TEST(InspectGeometry, SizesFollowBoxRotationAndUserUnit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Box media, crop;
    std::int64_t rotate;
    float unit;
    Box visible;
    // Sides of the visible box times the unit, swapped at 90 and 270; the box itself stays
    // unrotated and unscaled.
    std::array<float, 2> size;
    std::uint16_t rotation;
  };
  // Rotation ends up as 0, 90, 180 or 270: -90 becomes 270, 100 snaps to 90, 450 wraps to 90. A
  // unit below 1 counts as 1, a side below 1 is raised to 1, a crop box holding NaN gives way to
  // the media box, and a side too large for float (3e38 times 75000) yields 612 by 792.
  const Case cases[] = {
      {"plain", {0, 0, 200, 100}, {0, 0, 200, 100}, 0, 1, {0, 0, 200, 100}, {200, 100}, 0},
      {"quarter turn", {0, 0, 200, 100}, {0, 0, 200, 100}, 90, 1, {0, 0, 200, 100}, {100, 200}, 90},
      {"three quarters",
       {0, 0, 200, 100},
       {0, 0, 200, 100},
       -90,
       1,
       {0, 0, 200, 100},
       {100, 200},
       270},
      {"snapped", {0, 0, 200, 100}, {0, 0, 200, 100}, 100, 1, {0, 0, 200, 100}, {100, 200}, 90},
      {"full turn", {0, 0, 200, 100}, {0, 0, 200, 100}, 450, 1, {0, 0, 200, 100}, {100, 200}, 90},
      {"crop inside",
       {0, 0, 600, 800},
       {50, 60, 550, 760},
       0,
       1,
       {50, 60, 550, 760},
       {500, 700},
       0},
      {"crop clipped",
       {0, 0, 600, 800},
       {-10, -10, 700, 900},
       180,
       1,
       {0, 0, 600, 800},
       {600, 800},
       180},
      // A crop box outside the media box leaves nothing visible: shown at A4.
      {"crop outside",
       {0, 0, 600, 800},
       {700, 900, 800, 1000},
       0,
       1,
       {700, 900, 700, 900},
       {595.2756f, 841.8898f},
       0},
      {"user unit", {0, 0, 300, 400}, {0, 0, 300, 400}, 0, 2, {0, 0, 300, 400}, {600, 800}, 0},
      {"user unit too small",
       {0, 0, 300, 400},
       {0, 0, 300, 400},
       0,
       0.5f,
       {0, 0, 300, 400},
       {300, 400},
       0},
      {"sliver", {0, 0, 0.5f, 400}, {0, 0, 0.5f, 400}, 0, 1, {0, 0, 0.5f, 400}, {1, 400}, 0},
      {"not a number", {0, 0, 300, 400}, {nan, 0, 300, 400}, 0, 1, {0, 0, 300, 400}, {300, 400}, 0},
      {"overflow",
       {0, 0, 3e38f, 400},
       {0, 0, 3e38f, 400},
       0,
       75000,
       {0, 0, 3e38f, 400},
       {612, 792},
       0},
  };
  for (const auto& c : cases) {
    auto p = in::PageInfo::make("1", c.media, c.crop, c.rotate, c.unit);
    EXPECT_EQ(p.visible_box, c.visible) << c.what;
    EXPECT_FLOAT_EQ(p.size[0], c.size[0]) << c.what;
    EXPECT_FLOAT_EQ(p.size[1], c.size[1]) << c.what;
    EXPECT_EQ(p.rotation, c.rotation) << c.what;
    EXPECT_EQ(p.label, "1");
  }
}

TEST(InspectGeometry, ViewPointsMapToUserSpace) {
  auto turned = in::PageInfo::make("", {10, 20, 210, 120}, {10, 20, 210, 120}, 90, 1);
  ASSERT_EQ(turned.size, (std::array<float, 2>{100, 200}));
  EXPECT_EQ(turned.view_to_user(0, 0), (std::pair<float, float>{10, 20}));
  // At 90 degrees view y runs along user x: x = 10 + 200, y = 20 + 100.
  EXPECT_EQ(turned.view_to_user(100, 200), (std::pair<float, float>{210, 120}));

  auto upright = in::PageInfo::make("", {0, 0, 600, 800}, {0, 0, 600, 800}, 0, 1);
  // Upright flips y only: 800 - 200 = 600.
  EXPECT_EQ(upright.view_to_user(150, 200), (std::pair<float, float>{150, 600}));
  auto half = in::PageInfo::make("", {0, 0, 600, 800}, {0, 0, 600, 800}, 180, 1);
  EXPECT_EQ(half.view_to_user(150, 200), (std::pair<float, float>{450, 200}));
  auto three = in::PageInfo::make("", {0, 0, 600, 800}, {0, 0, 600, 800}, 270, 1);
  EXPECT_EQ(three.view_to_user(0, 0), (std::pair<float, float>{600, 800}));

  // With a user unit the conversions still give coordinates of the unscaled box.
  auto scaled = in::PageInfo::make("", {0, 0, 300, 400}, {0, 0, 300, 400}, 0, 2);
  // Dividing by the unit comes first: (600, 800) becomes (300, 400), then y flips to 400 - 400 =
  // 0.
  EXPECT_EQ(scaled.view_to_user(600, 800), (std::pair<float, float>{300, 0}));

  // Quads in QuadPoints order, not clamped to the page.
  auto q = upright.view_rect_to_quad(-10, 0, 100, 900);
  // Top left, top right, bottom left, bottom right; view y 900 gives 800 - 900 = -100.
  const std::pair<double, double> want[4] = {{-10, 800}, {100, 800}, {-10, -100}, {100, -100}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(q[i].first, want[i].first, 1e-3) << i;
    EXPECT_NEAR(q[i].second, want[i].second, 1e-3) << i;
  }
}

TEST(InspectGeometry, DestinationFractions) {
  auto p = in::PageInfo::make("", {0, 0, 600, 800}, {0, 0, 600, 800}, 0, 1);
  using F = std::optional<float>;
  using R = std::pair<F, F>;
  // x is 150 / 600 and y, measured from the top, (800 - 600) / 800. A quarter turn maps (x, y) to
  // (1 - y, x).
  EXPECT_EQ(p.dest_fraction(150, 600, 0), (R{0.25f, 0.25f}));
  EXPECT_EQ(p.dest_fraction(150, 600, 90), (R{0.75f, 0.25f}));
  EXPECT_EQ(p.dest_fraction(150, 600, 180), (R{0.75f, 0.75f}));
  EXPECT_EQ(p.dest_fraction(150, 600, 270), (R{0.25f, 0.75f}));
  // Results are clamped to 0..1, here from (800 - 900) / 800 = -0.125, while an absent coordinate
  // stays absent.
  EXPECT_EQ(p.dest_fraction(std::nullopt, 900, 0), (R{F{}, 0.0f}));
  EXPECT_EQ(p.dest_fraction(std::nullopt, -50, 0), (R{F{}, 1.0f}));
  EXPECT_EQ(p.dest_fraction(std::nullopt, std::nullopt, 90), (R{F{}, F{}}));
  EXPECT_EQ(p.dest_fraction(std::numeric_limits<float>::infinity(), 10, 0).first, std::nullopt);
  // The page's own rotation adds to the view's.
  auto turned = in::PageInfo::make("", {0, 0, 600, 800}, {0, 0, 600, 800}, 90, 1);
  EXPECT_EQ(turned.dest_fraction(150, 600, 0), (R{0.75f, 0.25f}));
  EXPECT_EQ(turned.dest_fraction(150, 600, 270), (R{0.25f, 0.25f}));
}

}  // namespace
