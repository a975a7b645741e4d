// Corner ordering and homography solving, including degenerate and hostile input.

#include <gtest/gtest.h>

#include <folium/geom/perspective.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

using namespace folium_geom::perspective;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Listed clockwise on screen from the top-left corner, the order that order_quad produces.
const Quad kUnit{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

// Where the two diagonals of a quadrilateral cross; a homography keeps this point.
Point diagonal_crossing(const Quad& q) {
  // Each diagonal joins opposite corners, and t is the fraction of the way from a to b. For the
  // unit square den is 2 and t is 1 / 2, giving (0.5, 0.5). Parallel diagonals would make den
  // zero, which a convex quadrilateral rules out.
  const Point a = q[0], b = q[2], c = q[1], d = q[3];
  const double den = (a.x - b.x) * (c.y - d.y) - (a.y - b.y) * (c.x - d.x);
  const double t = ((a.x - c.x) * (c.y - d.y) - (a.y - c.y) * (c.x - d.x)) / den;
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

TEST(Homography, UnitSquareOntoItselfIsTheIdentity) {
  auto h = Homography::from_points(kUnit, kUnit);
  ASSERT_TRUE(h);
  const std::array<double, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(h->h[i], identity[i], 1e-12) << i;
}

TEST(Homography, MapsEachSourcePointOntoItsTarget) {
  const std::vector<std::pair<Quad, Quad>> cases = {
      {kUnit, Quad{{{0, 0}, {1000, 5}, {990, 700}, {10, 690}}}},
      {Quad{{{12.5, 30}, {800, 45}, {760, 1100}, {40, 1000}}},
       Quad{{{0, 0}, {850, 0}, {850, 1100}, {0, 1100}}}},
      {Quad{{{0, 0}, {2, 0}, {2, 1}, {0, 1}}},
       Quad{{{-3, -3}, {-1, -3.5}, {-1.2, -1}, {-3.1, -1.5}}}},
  };
  for (const auto& [src, dst] : cases) {
    auto h = Homography::from_points(src, dst);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->h[8], 1.0);
    for (int i = 0; i < 4; ++i) {
      auto m = h->map(src[i]);
      ASSERT_TRUE(m);
      // The same scaled bound that from_points applies to its own result, so large targets are
      // allowed a proportionally larger error.
      const double tol = (std::max(std::fabs(dst[i].x), std::fabs(dst[i].y)) + 1) * 1e-6;
      EXPECT_NEAR(m->x, dst[i].x, tol);
      EXPECT_NEAR(m->y, dst[i].y, tol);
    }
    // A point the solver never saw: the diagonals' crossing maps onto the other one.
    auto centre = h->map(diagonal_crossing(src));
    ASSERT_TRUE(centre);
    const Point expect = diagonal_crossing(dst);
    EXPECT_NEAR(centre->x, expect.x, 1e-6 * (1 + std::fabs(expect.x)));
    EXPECT_NEAR(centre->y, expect.y, 1e-6 * (1 + std::fabs(expect.y)));
    // The reverse transform undoes it.
    auto back = Homography::from_points(dst, src);
    ASSERT_TRUE(back);
    // The mixed point is (0.3, 0.4), (248, 443) and (0.6, 0.4) for the three cases. Each lies
    // inside its source quadrilateral, away from the line where w becomes zero.
    auto there = h->map({0.3 * src[1].x + 0.2 * src[3].x, 0.4 * src[2].y + 0.1 * src[0].y});
    ASSERT_TRUE(there);
    auto again = back->map(*there);
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->x, 0.3 * src[1].x + 0.2 * src[3].x, 1e-6);
    EXPECT_NEAR(again->y, 0.4 * src[2].y + 0.1 * src[0].y, 1e-6);
  }
}

TEST(Homography, TargetsWithLargeCoordinatesMeetTheScaledTolerance) {
  // The point (1000, 5) must be reproduced within (1000 + 1) * 1e-6 = 0.001001.
  const Quad dst{{{0, 0}, {1000, 5}, {1000, 1000}, {0, 1000}}};
  auto h = Homography::from_points(kUnit, dst);
  ASSERT_TRUE(h);
  auto m = h->map({1, 0});
  ASSERT_TRUE(m);
  EXPECT_LE(std::fabs(m->x - 1000), 0.001001);
  EXPECT_LE(std::fabs(m->y - 5), 0.001001);
}

TEST(Homography, DegenerateSourcesGiveNothing) {
  // The target coordinates also enter the matrix through the -u * x and -v * y terms, so each bad
  // source is tried against several targets: the refusal must not hang on one choice of them.
  const Quad targets[] = {kUnit, Quad{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
                          Quad{{{3, 1}, {7, 2}, {6, 9}, {1, 8}}}};
  const Quad sources[] = {
      Quad{{{0, 0}, {1, 0}, {2, 0}, {0, 1}}},  // three points on one line
      Quad{{{0, 0}, {1, 1}, {2, 2}, {3, 3}}},  // all on one line
      Quad{{{0, 0}, {1, 0}, {1, 0}, {0, 1}}},  // a repeated point
      Quad{{{5, 5}, {5, 5}, {5, 5}, {5, 5}}},  // one point four times
  };
  for (const Quad& src : sources) {
    for (const Quad& dst : targets) EXPECT_FALSE(Homography::from_points(src, dst));
  }
  // Collinear targets cannot be reached by an invertible map either.
  EXPECT_FALSE(Homography::from_points(kUnit, Quad{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}));
}

TEST(Homography, NonFiniteCoordinatesGiveNothing) {
  const Quad dst{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  for (double bad : {kNaN, kInf, -kInf}) {
    // One number picks the coordinate to spoil: 0 to 7 fall in the source and 8 to 15 in the
    // target, then two per point, x before y. For example, 11 is the y of target point 1.
    for (int which = 0; which < 16; ++which) {
      // Fresh copies on each pass keep exactly one coordinate bad, so a check that skips one of
      // the sixteen shows up under its own number.
      Quad s = kUnit;
      Quad d = dst;
      Quad& q = which < 8 ? s : d;
      Point& p = q[(which % 8) / 2];
      (which % 2 ? p.y : p.x) = bad;
      EXPECT_FALSE(Homography::from_points(s, d)) << which;
    }
  }
  // Huge but finite coordinates overflow inside the solver: still nothing, never a crash.
  EXPECT_FALSE(Homography::from_points(Quad{{{0, 0}, {1e300, 0}, {1e300, 1e300}, {0, 1e300}}},
                                       Quad{{{0, 0}, {1e-300, 0}, {1, 1e300}, {0, 1}}}));
}

TEST(Homography, MapGivesNothingOnTheVanishingLine) {
  Homography h;
  // The matrix is set by hand because this test is about map alone; at x = -1 its w is exactly
  // zero.
  h.h = {1, 0, 0, 0, 1, 0, 1, 0, 1};  // w = x + 1
  EXPECT_FALSE(h.map({-1, 3}));
  EXPECT_FALSE(h.map({kNaN, 0}));
  auto ok = h.map({1, 4});
  ASSERT_TRUE(ok);
  // Here w is 2, and halving 1 and 4 is exact in binary, so the result can be compared without a
  // tolerance.
  EXPECT_EQ(*ok, (Point{0.5, 2}));
}

TEST(OrderQuad, Examples) {
  struct Row {
    const char* label;
    Quad in;
    // An empty `out` means that the points must be refused.
    std::optional<Quad> out;
  };
  const Quad square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  // The two thin rows straddle the area limit. With an extent of 100, sum / 2 must exceed 1e-6 *
  // 10000 = 0.01: a height of 1e-6 gives 0.0002 and fails, though each corner passes its own test,
  // while 1e-4 gives 0.02. In the concave row, (0, 0) and (2, 2) lie at the same angle from the
  // centre and keep their input order, and the turn at (2, 2) comes out as -20.
  const Row rows[] = {
      {"shuffled square", Quad{{{10, 0}, {0, 0}, {0, 10}, {10, 10}}}, square},
      {"crossed order", Quad{{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, square},
      {"already ordered", square, square},
      {"photographed page", Quad{{{812, 1040}, {95, 60}, {40, 1100}, {760, 22}}},
       Quad{{{95, 60}, {760, 22}, {812, 1040}, {40, 1100}}}},
      // x + y ties between (5, 0) and (0, 5): the first in clockwise order wins.
      {"diamond", Quad{{{0, 5}, {5, 10}, {10, 5}, {5, 0}}},
       Quad{{{5, 0}, {10, 5}, {5, 10}, {0, 5}}}},
      {"three on a line", Quad{{{0, 0}, {5, 0}, {10, 0}, {5, 5}}}, std::nullopt},
      {"all on a line", Quad{{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}, std::nullopt},
      {"concave", Quad{{{0, 0}, {10, 0}, {2, 2}, {0, 10}}}, std::nullopt},
      {"one point", Quad{{{4, 4}, {4, 4}, {4, 4}, {4, 4}}}, std::nullopt},
      {"too thin", Quad{{{0, 0}, {100, 0}, {100, 1e-6}, {0, 1e-6}}}, std::nullopt},
      {"thin but accepted", Quad{{{0, 0}, {100, 0}, {100, 1e-4}, {0, 1e-4}}},
       Quad{{{0, 0}, {100, 0}, {100, 1e-4}, {0, 1e-4}}}},
      {"huge coordinates", Quad{{{0, 0}, {1e300, 0}, {1e300, 1e300}, {0, 1e300}}}, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // Exact equality works because order_quad only rearranges the points it is given and never
    // computes new coordinates.
    EXPECT_EQ(order_quad(r.in), r.out);
  }
}

TEST(OrderQuad, EveryListingOfAConvexQuadGivesTheSameOrder) {
  Quad q{{{95, 60}, {760, 22}, {812, 1040}, {40, 1100}}};
  const Quad expect = q;
  // next_permutation visits every listing only when it starts from the sorted one, and both calls
  // must use the same ordering. Point has no operator<, hence the lambdas.
  std::sort(q.begin(), q.end(),
            [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  int n = 0;
  // The body runs before the first step, so the sorted listing is tested as well.
  do {
    EXPECT_EQ(order_quad(q), expect);
    ++n;
  } while (std::next_permutation(
      q.begin(), q.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }));
  // Four distinct points have 4! = 24 listings; a lower count would mean that the loop had started
  // part of the way through.
  EXPECT_EQ(n, 24);
}

TEST(OrderQuad, NonFiniteCoordinatesGiveNothing) {
  const Quad square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  for (double bad : {kNaN, kInf, -kInf}) {
    // which / 2 selects the point and which % 2 the coordinate, so 5 spoils q[2].y.
    for (int which = 0; which < 8; ++which) {
      Quad q = square;
      (which % 2 ? q[which / 2].y : q[which / 2].x) = bad;
      EXPECT_FALSE(order_quad(q)) << which;
    }
  }
}

TEST(OrderQuad, OrderedCornersFeedTheSolver) {
  // The way capture uses both: ordered corners of a photographed page onto an upright page.
  std::mt19937 rng(3);
  // The distribution's output may differ between standard libraries even with a fixed seed, so the
  // assertions must hold for any jitter in this range.
  std::uniform_real_distribution<double> jitter(-40, 40);
  for (int i = 0; i < 50; ++i) {
    // Listed as bottom-right, top-left, top-right, bottom-left, so the points need reordering. The
    // top-left x + y is at most 90 + 80 = 170 and the others are at least 650 - 80 = 570, so the
    // starting corner never changes.
    const Quad seen{{{600 + jitter(rng), 900 + jitter(rng)},
                     {50 + jitter(rng), 40 + jitter(rng)},
                     {620 + jitter(rng), 30 + jitter(rng)},
                     {30 + jitter(rng), 880 + jitter(rng)}}};
    auto corners = order_quad(seen);
    ASSERT_TRUE(corners);
    auto h = Homography::from_points(*corners, Quad{{{0, 0}, {595, 0}, {595, 842}, {0, 842}}});
    ASSERT_TRUE(h);
    auto tl = h->map((*corners)[0]);
    ASSERT_TRUE(tl);
    // The target is (0, 0), where the solver's own tolerance is (0 + 1) * 1e-6, the same bound as
    // here.
    EXPECT_NEAR(tl->x, 0, 1e-6);
    EXPECT_NEAR(tl->y, 0, 1e-6);
  }
}

}  // namespace
