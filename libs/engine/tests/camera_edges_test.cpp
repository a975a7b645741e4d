// Finding a sheet of paper in a photo: the corners of sheets drawn in perspective on a noisy
// table come back in screen order within 1 % of the picture; pictures that show no sheet,
// a sheet too small, or edges only on the border give none; the line families split at
// 45°; a side the edge points barely support leaves the corners as voted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "camera_photo.hpp"
#include "folium/engine/camera.hpp"

namespace camera_edges_test {

using folium_engine::test::photo;
using folium_engine::test::Quad;
namespace edges = folium_engine::camera_edges;
using folium_geom::perspective::Point;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Sheet {
  const char* name;
  std::uint32_t width, height;
  Quad paper;  // top-left, top-right, bottom-right, bottom-left
};

TEST(CameraEdges, SheetsInPerspectiveGiveTheirCornersInScreenOrder) {
  const Sheet sheets[] = {
      {"upright, working size", 400, 300, {{{60, 40}, {340, 50}, {330, 260}, {70, 250}}}},
      {"trapezoid, reduced by 3", 1200, 900, {{{300, 120}, {900, 140}, {1080, 820}, {110, 800}}}},
      {"tilted right, portrait", 900, 1200, {{{250, 100}, {820, 260}, {640, 1120}, {80, 950}}}},
      {"tilted left, odd size", 1001, 777, {{{120, 200}, {760, 60}, {900, 560}, {240, 720}}}},
  };
  for (const Sheet& sheet : sheets) {
    SCOPED_TRACE(sheet.name);
    const auto pixels = photo(sheet.width, sheet.height, sheet.paper);
    const auto found = edges::detect_document(pixels, sheet.width, sheet.height);
    ASSERT_TRUE(found);
    const double tolerance = 0.01 * std::max(sheet.width, sheet.height);
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_LE(distance((*found)[i], sheet.paper[i]), tolerance)
          << "corner " << i << " at " << (*found)[i].x << ", " << (*found)[i].y;
  }
}

TEST(CameraEdges, TheOrderOfTheLinesDoesNotChangeTheCorners) {
  const Quad paper{{{60, 40}, {340, 50}, {330, 260}, {70, 250}}};
  const auto pixels = photo(400, 300, paper);
  const auto grey = edges::working_image(pixels, 400, 300);
  ASSERT_TRUE(grey);
  const auto map = edges::edge_points(edges::blur(edges::blur(*grey)));
  auto lines = edges::strongest_lines(map);
  ASSERT_GE(lines.size(), 4u);
  const auto as_found = edges::best_quadrilateral(lines, map);
  ASSERT_TRUE(as_found);
  std::reverse(lines.begin(), lines.end());
  EXPECT_EQ(edges::best_quadrilateral(lines, map), as_found);
  std::rotate(lines.begin(), lines.begin() + 1, lines.end());
  EXPECT_EQ(edges::best_quadrilateral(lines, map), as_found);
  EXPECT_LT((*as_found)[0].x + (*as_found)[0].y, (*as_found)[2].x + (*as_found)[2].y);
  EXPECT_GT((*as_found)[1].x, (*as_found)[3].x);
}

TEST(CameraEdges, PicturesWithoutASheetGiveNone) {
  const Quad paper{{{60, 40}, {340, 50}, {330, 260}, {70, 250}}};
  const auto good = photo(400, 300, paper);
  std::vector<std::uint8_t> uniform(400 * 300 * 4, 255);
  const auto narrow = photo(15, 100, {{{2, 10}, {13, 10}, {13, 90}, {2, 90}}});
  struct Case {
    const char* name;
    std::span<const std::uint8_t> bytes;
    std::uint32_t width, height;
  };
  const Case cases[] = {
      {"15 × 100", narrow, 15, 100},
      {"a byte short", std::span(good).first(good.size() - 1), 400, 300},
      {"a pixel too many", good, 400, 299},
      {"uniform", uniform, 400, 300},
      {"sizes whose product overflows", good, 4294967295u, 4294967295u},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(edges::detect_document(c.bytes, c.width, c.height)) << c.name;
  EXPECT_TRUE(edges::detect_document(good, 400, 300));
}

TEST(CameraEdges, ASheetUnderTwelvePercentOfThePictureIsNeverReturned) {
  // 30 % of each side: 9 % of the picture, with strong clean edges.
  const auto small = photo(400, 400, {{{140, 140}, {260, 140}, {260, 260}, {140, 260}}});
  EXPECT_FALSE(edges::detect_document(small, 400, 400));
  // 40 % of each side: 16 %, found.
  const auto large = photo(400, 400, {{{120, 120}, {280, 120}, {280, 280}, {120, 280}}});
  EXPECT_TRUE(edges::detect_document(large, 400, 400));
}

TEST(CameraEdges, EdgesOnTheOuterTwoPixelsCastNoVotes) {
  // A step between the first column and the rest, and between the first row and the rest:
  // every gradient lies in the outer two pixels.
  edges::GreyImage image{std::vector<float>(60 * 50, 255.0F), 60, 50};
  for (std::uint32_t y = 0; y < 50; ++y) image.samples[std::size_t{y} * 60] = 0;
  for (std::uint32_t x = 0; x < 60; ++x) image.samples[x] = 0;
  const auto map = edges::edge_points(image);
  EXPECT_TRUE(std::none_of(map.points.begin(), map.points.end(), [](const auto& e) { return e.has_value(); }));
  EXPECT_TRUE(edges::strongest_lines(map).empty());
  // The same step one column further in is an edge.
  edges::GreyImage inner{std::vector<float>(60 * 50, 255.0F), 60, 50};
  for (std::uint32_t y = 0; y < 50; ++y)
    for (std::uint32_t x = 0; x < 3; ++x) inner.samples[std::size_t{y} * 60 + x] = 0;
  const auto inner_map = edges::edge_points(inner);
  EXPECT_TRUE(std::any_of(inner_map.points.begin(), inner_map.points.end(), [](const auto& e) { return e.has_value(); }));
  for (std::uint32_t y = 0; y < 50; ++y)
    for (std::uint32_t x = 0; x < 60; ++x)
      if (x < 2 || y < 2 || x >= 58 || y >= 48) {
        EXPECT_FALSE(inner_map.at(x, y)) << x << ", " << y;
      }
}

TEST(CameraEdges, TheFamiliesSplitAtFortyFiveDegrees) {
  // The angle of a line's normal: a line 44° from the horizontal has its normal at 134°.
  const struct {
    int normal;
    bool across;
  } cases[] = {{0, false}, {44, false}, {45, true}, {46, true}, {90, true},
               {134, true}, {135, true}, {136, false}, {179, false}};
  for (const auto& c : cases)
    EXPECT_EQ(edges::runs_across({c.normal * std::numbers::pi / 180, 10}), c.across) << c.normal;
}

// An edge map of `w` × `h` with edge points along the sides of `quad` moved out by
// `offset` pixels, `per_side[s]` of them on side s, their directions along each side's normal.
edges::EdgeMap map_along(const Quad& quad, std::uint32_t w, std::uint32_t h,
                         std::array<int, 4> per_side, double offset) {
  edges::EdgeMap map{std::vector<std::optional<edges::Edge>>(std::size_t{w} * h), w, h};
  for (std::size_t s = 0; s < 4; ++s) {
    const Point a = quad[s], b = quad[(s + 1) % 4];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
    const auto theta = static_cast<float>(std::atan2(ux, -uy));
    for (int i = 0; i < per_side[s]; ++i) {
      const double t = 0.1 + 0.8 * (i + 0.5) / per_side[s];
      const double x = std::round(a.x + t * (b.x - a.x) + offset * uy);
      const double y = std::round(a.y + t * (b.y - a.y) - offset * ux);
      map.points[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = edges::Edge{100, theta};
    }
  }
  return map;
}

TEST(CameraEdges, ASideWithFewerThanTenPointsLeavesEveryCornerUnrefined) {
  const Quad quad{{{20, 20}, {180, 20}, {180, 140}, {20, 140}}};
  // Every side well supported one pixel out: the corners move onto the fitted lines.
  const auto full = edges::refine(quad, map_along(quad, 200, 160, {60, 60, 60, 60}, 1));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_GT(distance(full[i], quad[i]), 0.5) << i;
  // One side with nine points: all four stay.
  EXPECT_EQ(edges::refine(quad, map_along(quad, 200, 160, {60, 60, 9, 60}, 1)), quad);
  // Ten points are enough.
  EXPECT_NE(edges::refine(quad, map_along(quad, 200, 160, {60, 60, 10, 60}, 1)), quad);
}

TEST(CameraEdges, BlurKeepsTheSizeAndALevelAndSpreadsAPoint) {
  edges::GreyImage flat{std::vector<float>(5 * 4, 100.0F), 5, 4};
  const auto same = edges::blur(flat);
  EXPECT_EQ(same.width, 5u);
  EXPECT_EQ(same.height, 4u);
  for (const float v : same.samples) EXPECT_FLOAT_EQ(v, 100.0F);
  edges::GreyImage dot{std::vector<float>(9, 0.0F), 3, 3};
  dot.samples[4] = 16;
  const auto spread = edges::blur(dot);
  const float expected[] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(spread.samples[i], expected[i]) << i;
  EXPECT_TRUE(edges::blur({{}, 0, 7}).samples.empty());
}

}  // namespace camera_edges_test
