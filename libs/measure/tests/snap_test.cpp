// Snapping: the geometry a page's painted paths give, the limits that bound it, the snap
// search and the 45-degree constraint.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/fixtures.hpp"
#include "folium/measure/snap.hpp"

namespace folium_measure::snap {
namespace {

// Builds a one-page document and reads the geometry of page index 0. A failed read is recorded as
// a non-fatal failure and gives an empty Geometry, so callers can go on; the error is only asked
// for when there is one.
Geometry of(const std::string& content, const std::string& extra = "") {
  auto doc = test::one_page(extra, content);
  auto g = geometry(doc, 0);
  EXPECT_TRUE(g) << g.error().message();
  return g ? *g : Geometry{};
}

TEST(Walk, PaintedPathsGiveSegmentsEndsAndMids) {
  struct Case {
    std::string name, content;
    std::size_t segments, ends, mids;
  };
  // Every segment adds two ends and one mid, and shared corners are not merged: the filled
  // triangle has 3 segments and so 6 ends.
  const std::vector<Case> cases = {
      {"stroked line", "0 0 m 100 0 l S", 1, 2, 1},
      {"ended with n", "0 0 m 100 0 l n", 0, 0, 0},
      {"unpainted", "0 0 m 100 0 l", 0, 0, 0},
      {"filled open path closes", "0 0 m 100 0 l 100 100 l f", 3, 6, 3},
      {"stroked open path stays open", "0 0 m 100 0 l 100 100 l S", 2, 4, 2},
      {"s closes", "0 0 m 100 0 l 100 100 l s", 3, 6, 3},
      {"rectangle", "10 10 50 50 re f", 4, 8, 4},
      {"straight curve", "0 0 m 10 0 20 0 30 0 c S", 1, 2, 1},
      {"point curve", "5 5 m 5 5 5 5 5 5 c S", 0, 0, 0},
      {"text ignored", "BT /F1 12 Tf (x) Tj ET", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const Geometry g = of(c.content);
    EXPECT_EQ(g.segments.size(), c.segments) << c.name;
    EXPECT_EQ(g.ends.size(), c.ends) << c.name;
    EXPECT_EQ(g.mids.size(), c.mids) << c.name;
    EXPECT_FALSE(g.truncated) << c.name;
  }
  // The counts above do not tell where the points lie, so a few shapes are compared exactly.
  const Geometry line = of("0 0 m 100 0 l S");
  EXPECT_EQ(line.ends, (std::vector<Point>{{0, 0}, {100, 0}}));
  EXPECT_EQ(line.mids, (std::vector<Point>{{50, 0}}));
  const Geometry closed = of("0 0 m 100 0 l 100 100 l f");
  // The edge that filling adds runs from the last point back to the start and comes last.
  EXPECT_EQ(closed.segments.back(), (Segment{Point{100, 100}, Point{0, 0}}));
  const Geometry curve = of("0 0 m 10 0 20 0 30 0 c S");
  // At its half-way parameter the curve is at x = (0 + 3*10 + 3*20 + 30) / 8 = 15.
  EXPECT_EQ(curve.mids, (std::vector<Point>{{15, 0}}));
}

TEST(Walk, MatricesAndForms) {
  // The same line is drawn twice: under the doubling matrix its end moves from x = 10 to 20, and
  // after Q it is back at 10.
  const Geometry scaled = of("q 2 0 0 2 0 0 cm 0 0 m 10 0 l S Q 0 0 m 10 0 l S");
  // Fatal on a mismatch, because the next lines index both segments.
  ASSERT_EQ(scaled.segments.size(), 2u);
  EXPECT_EQ(scaled.segments[0][1], (Point{20, 0}));
  EXPECT_EQ(scaled.segments[1][1], (Point{10, 0}));
  auto twice = folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
       "/Resources << /XObject << /Fm 5 0 R /Me 6 0 R >> >> >>",
       "<< /Length 20 >>\nstream\n/Fm Do /Fm Do /Me Do\nendstream",
       "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 13 >>\nstream\n0 0 m 5 5 l S\nendstream",
       "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Me 6 0 R >> >> "
       "/Length 20 >>\nstream\n0 0 m 7 0 l S /Me Do\nendstream"});
  const auto g = geometry(twice, 0);
  ASSERT_TRUE(g);
  // The form drawn twice counts twice; the form that draws itself counts once.
  EXPECT_EQ(g->segments.size(), 3u);
  // The document has one page, so index 1 is the first that must be refused.
  EXPECT_EQ(geometry(twice, 1).error().message(), "measurement page does not exist");
}

TEST(Walk, LimitsBoundHostilePages) {
  std::string many;
  // Each turn adds a separate two-point subpath, and the single S after the loop paints all 20001
  // of them.
  for (int i = 0; i < 20001; ++i) many += "0 " + std::to_string(i) + " m 10 " + std::to_string(i) + " l ";
  const Geometry full = of(many + "S");
  EXPECT_TRUE(full.truncated);
  EXPECT_LE(full.segments.size(), MAX_SEGMENTS);
  EXPECT_LE(full.ends.size() + full.mids.size(), MAX_POINTS);
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "q ";
  // One short line cannot fill the segment or point limits, so here it is the 300 unclosed q
  // operators that set the flag. Truncation is not an error: `of` still gets a geometry.
  EXPECT_TRUE(of(deep + "0 0 m 1 0 l S").truncated);
}

// Lines of length 20 centred on the origin, their angles spread evenly over half a turn. No two
// share a direction, so every pair crosses at the origin.
Geometry lines_through_origin(int count) {
  Geometry g;
  for (int i = 0; i < count; ++i) {
    const double a = std::numbers::pi * i / count;
    g.edge({-10 * std::cos(a), -10 * std::sin(a)}, {10 * std::cos(a), 10 * std::sin(a)});
  }
  return g;
}

TEST(Snap, TargetsToleranceAndLimits) {
  // A cross: the midpoints of both edges and their crossing all fall on (50, 0), which makes the
  // tie tested below.
  Geometry g;
  g.edge({0, 0}, {100, 0});
  g.edge({50, -50}, {50, 50});
  const SnapOptions all;
  // One kind of target each, since with the defaults a nearby end or mid point could be the answer
  // instead.
  const SnapOptions paths{false, false, false, true};
  const SnapOptions crossings{false, false, true, false};
  struct Case {
    std::string name;
    Point at;
    double tolerance;
    SnapOptions options;
    std::optional<SnapKind> kind;
    Point point;
  };
  // The foot of (20, 3) on the horizontal edge is 3 away: inside a tolerance of 5, outside 2.
  const std::vector<Case> cases = {
      {"end point", {1, 1}, 5, all, SnapKind::Endpoint, {0, 0}},
      {"a mid point keeps a tie with the crossing", {50, 0.5}, 5, all, SnapKind::Midpoint, {50, 0}},
      {"path foot", {20, 3}, 5, paths, SnapKind::Path, {20, 0}},
      {"path too far", {20, 3}, 2, paths, std::nullopt, {}},
      {"crossing", {51, 1}, 5, crossings, SnapKind::Intersection, {50, 0}},
  };
  for (const auto& c : cases) {
    const auto s = g.snap(c.at, c.tolerance, c.options);
    ASSERT_TRUE(s) << c.name;
    // Must stop here on a mismatch, as the lines below dereference the snap.
    ASSERT_EQ(s->has_value(), c.kind.has_value()) << c.name;
    if (!c.kind) continue;
    EXPECT_EQ((*s)->kind, *c.kind) << c.name;
    EXPECT_NEAR((*s)->point[0], c.point[0], 1e-9) << c.name;
    EXPECT_NEAR((*s)->point[1], c.point[1], 1e-9) << c.name;
  }
  EXPECT_TRUE(g.snap({0, 0}, 10000, all));
  // The upper bound itself is accepted above. NaN is tried because it compares false with every
  // number, so a plain range test could let it through.
  for (double bad : {10000.5, -1.0, std::nan("")})
    EXPECT_EQ(g.snap({0, 0}, bad, all).error().message(), "snap tolerance must be between 0 and 10000 user units");
  EXPECT_EQ(g.snap({NAN, 0}, 1, all).error().message(),
            "measurement geometry must be finite, within 1e9 user units, and have at most 2048 vertices");
  // The limit lies between 256 and 257 edges near the point.
  EXPECT_FALSE(lines_through_origin(256).intersection_limited({0, 0}, 1));
  EXPECT_TRUE(lines_through_origin(257).intersection_limited({0, 0}, 1));
}

TEST(Constrain, TurnsToTheNearest45Degrees) {
  struct Case {
    Point p, expected;
  };
  // (10, 4) lies at about 21.8 degrees, under the 22.5 where 45 becomes nearer, so it turns to 0
  // and keeps its length of about 10.77. The origin has no direction and stays put.
  const std::vector<Case> cases = {
      {{10, 4}, {std::hypot(10, 4), 0}},
      {{10, 10}, {10, 10}},
      {{-3, 0.1}, {-std::hypot(3, 0.1), 0}},
      {{0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    const Point got = constrain({0, 0}, c.p);
    EXPECT_NEAR(got[0], c.expected[0], 1e-9) << c.p[0] << "," << c.p[1];
    EXPECT_NEAR(got[1], c.expected[1], 1e-9) << c.p[0] << "," << c.p[1];
  }
  // A literal value beside the hypot ones: merely dropping y would give -3, which this tolerance
  // rejects.
  EXPECT_NEAR(constrain({0, 0}, {-3, 0.1})[0], -3.0017, 1e-4);
}

}  // namespace
}  // namespace folium_measure::snap
