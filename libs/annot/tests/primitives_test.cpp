// The readers and content writers, over the exact fragments they must give.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/fixtures.hpp"
#include "folium/annot/appearance.hpp"

namespace folium_annot::test {
namespace {

using namespace folium_annot::appearance;

// With radius 5 each edge of 20 is split into two arcs of 10. The control points lie 4/3 * 5 =
// 6.667 off the edge, so the curve itself reaches 5. For the counter-clockwise square the first
// edge is the bottom one, and its arcs go below zero.
TEST(Primitives, CloudsBulgeOutwardsWhicheverTheWinding) {
  const std::vector<Point> ccw{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  const std::string expected =
      "0 0 m\n0 -6.667 10 -6.667 10 0 c\n10 -6.667 20 -6.667 20 0 c\n26.667 0 26.667 10 20 10 c\n"
      "26.667 10 26.667 20 20 20 c\n20 26.667 10 26.667 10 20 c\n10 26.667 0 26.667 0 20 c\n"
      "-6.667 20 -6.667 10 0 10 c\n-6.667 10 -6.667 0 0 0 c\nh\n";
  EXPECT_EQ(cloud_path(ccw, 5), expected);
  // Clockwise: the first edge runs up the left side, and bulges to the left.
  const std::vector<Point> cw{{0, 0}, {0, 20}, {20, 20}, {20, 0}};
  EXPECT_TRUE(cloud_path(cw, 5).starts_with("0 0 m\n-6.667 0 -6.667 10 0 10 c\n"));
  // One point has no edge, so the path is opened and closed without arcs; no points leave just the
  // closing operator.
  EXPECT_EQ(cloud_path(std::vector<Point>{{3, 4}}, 5), "3 4 m\nh\n");
  EXPECT_EQ(cloud_path(std::vector<Point>{}, 5), "h\n");
  // Two points still make a closed outline, there and back. Each edge of 200 would need 100,000
  // arcs of 0.002, so the cap on arcs per edge is what is counted here.
  const std::string many = cloud_path(std::vector<Point>{{0, 0}, {200, 0}}, 0.001);
  std::size_t arcs = 0;
  for (std::size_t at = 0; (at = many.find(" c\n", at)) != std::string::npos; ++at) ++arcs;
  EXPECT_EQ(arcs, 20000u);  // 10,000 on each of the two edges
}

// The arguments are two corners of the box, not a centre and radii. The curve starts at the middle
// of the right side, and its control points use the usual circle factor 0.5523: 10 + 10 * 0.5523 =
// 15.523.
TEST(Primitives, EllipseUsesFourCurves) {
  EXPECT_EQ(ellipse(0, 0, 20, 10),
            "20 5 m\n20 7.761 15.523 10 10 10 c\n4.477 10 0 7.761 0 5 c\n0 2.239 4.477 0 10 0 c\n"
            "15.523 0 20 2.239 20 5 c\nh\n");
}

// The tip is at the origin and the line comes from (10, 0). At width 1 the arrow's arms are 9 long
// at 30 degrees to the line: 9 * cos 30 = 7.794 and 9 * sin 30 = 4.5. At width 0 the size is 6, so
// the square reaches 3 to each side. Open shapes end in S, closed ones in h B.
TEST(Primitives, LineEndingsAreDrawnAtTheTip) {
  struct Case {
    const char* name;
    double w;
    const char* out;
  };
  const std::vector<Case> cases = {
      {"OpenArrow", 1, "7.794 4.5 m 0 0 l 7.794 -4.5 l S\n"},
      {"ClosedArrow", 1, "7.794 4.5 m 0 0 l 7.794 -4.5 l h B\n"},
      {"RClosedArrow", 1, "-7.794 -4.5 m 0 0 l -7.794 4.5 l h B\n"},
      {"ROpenArrow", 1, "-7.794 -4.5 m 0 0 l -7.794 4.5 l S\n"},
      {"Butt", 1, "0 -4.5 m 0 4.5 l S\n"},
      {"Slash", 1, "3.182 -3.182 m -3.182 3.182 l S\n"},
      {"Diamond", 1, "4.5 0 m 0 4.5 l -4.5 0 l 0 -4.5 l h B\n"},
      {"Square", 0, "-3 -3 6 6 re h B\n"},
      {"Circle", 0, "3 0 m\n3 1.657 1.657 3 0 3 c\n-1.657 3 -3 1.657 -3 0 c\n-3 -1.657 -1.657 -3 0 -3 c\n1.657 -3 3 -1.657 3 0 c\nh\nB\n"},
      {"None", 1, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_TRUE(line_end(out, c.name, {0, 0}, {10, 0}, c.w)) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
  // One string serves all the calls below and must still be empty at the end, so neither a refusal
  // nor a line without direction may leave half an ending in it.
  std::string out;
  EXPECT_TRUE(line_end(out, "OpenArrow", {1, 1}, {1, 1}, 1));
  EXPECT_FALSE(line_end(out, "Arrow", {0, 0}, {10, 0}, 1));
  EXPECT_FALSE(line_end(out, "OpenArrow", {0, 0}, {INFINITY, 0}, 1));
  EXPECT_FALSE(line_end(out, "OpenArrow", {0, 0}, {10, 0}, INFINITY));
  EXPECT_FALSE(line_end(out, "\xff", {0, 0}, {10, 0}, 1));
  // "None" succeeds even with coordinates that are not finite, as there is nothing to draw from
  // them.
  EXPECT_TRUE(line_end(out, "None", {NAN, 0}, {INFINITY, 0}, 1));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(known_ending("Slash"));
  EXPECT_FALSE(known_ending("slash"));
}

// Each control point lies a sixth of the way between its point's neighbours, and an end point
// stands in for its own missing neighbour. From (0, 0) to (6, 12) that gives (1, 2) and (5, 10).
TEST(Primitives, SmoothCurvesPassThroughEveryPoint) {
  const auto one = smooth_segments(std::vector<Point>{{0, 0}, {6, 12}});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (Segment{{1, 2}, {5, 10}, {6, 12}}));
  EXPECT_TRUE(smooth_segments(std::vector<Point>{{1, 1}}).empty());
  EXPECT_EQ(smooth_curve(std::vector<Point>{}), "");
  // At the middle point the step is (12 - 0) / 6 = 2, hence the controls 4 and 8 around 6. The
  // text has no "m", so whoever uses it must have moved to the first point already.
  EXPECT_EQ(smooth_curve(std::vector<Point>{{0, 0}, {6, 0}, {12, 0}}),
            "1 0 4 0 6 0 c\n8 0 11 0 12 0 c\n");
}

TEST(Primitives, DashesWidthsAndColoursAreRead) {
  // A dashed style with an empty array or a negative length falls back to [3] as a whole; the
  // usable 2 in [2 -1] is not kept.
  const std::vector<std::pair<const char*, const char*>> dashes = {
      {"<< /BS << /S /D >> >>", "[3] 0 d\n"},
      {"<< /BS << /S /D /D [4 2] >> >>", "[4 2] 0 d\n"},
      {"<< /BS << /S /D /D [2 -1] >> >>", "[3] 0 d\n"},
      {"<< /BS << /S /D /D [] >> >>", "[3] 0 d\n"},
      {"<< /BS << /S /S >> >>", ""},
      {"<< >>", ""},
  };
  for (const auto& [d, text] : dashes) EXPECT_EQ(dash(parse(d)), text) << d;

  // /BS comes first, and a negative width there becomes 0. If its /W is not a number, the third
  // entry of /Border counts, and without that the width is 1.
  const std::vector<std::pair<const char*, double>> widths = {
      {"<< /BS << /W -2 >> >>", 0},         {"<< /Border [0 0 2] >>", 2},
      {"<< /Border [0 0] >>", 1},           {"<< /BS << /W /x >> /Border [0 0 3] >>", 3},
      {"<< >>", 1},                         {"<< /BS << /W 2.5 >> /Border [0 0 7] >>", 2.5},
  };
  for (const auto& [d, w] : widths) EXPECT_EQ(border_width(parse(d)), w) << d;

  // "none", "invalid" or the three components.
  const auto read = [](const char* d) -> std::string {
    // The result has two layers: the outer one fails for a malformed array, the inner one is empty
    // when there is no colour. An empty array means none, not invalid.
    const auto c = color(parse(d), "C");
    if (!c) return "invalid";
    if (!*c) return "none";
    return n((**c)[0]) + " " + n((**c)[1]) + " " + n((**c)[2]);
  };
  EXPECT_EQ(read("<< /C [0.5] >>"), "0.5 0.5 0.5");
  EXPECT_EQ(read("<< /C [0 0 0 1] >>"), "0 0 0");
  // Black scales each component: red is (1 - 0.5) * (1 - 0.5) = 0.25, green and blue are 1 - 0.5 =
  // 0.5.
  EXPECT_EQ(read("<< /C [0.5 0 0 0.5] >>"), "0.25 0.5 0.5");
  EXPECT_EQ(read("<< /C [0 1] >>"), "invalid");
  EXPECT_EQ(read("<< /C [1 0 0 0 0] >>"), "invalid");
  EXPECT_EQ(read("<< /C [] >>"), "none");
  EXPECT_EQ(read("<< >>"), "none");
  EXPECT_EQ(read("<< /C [1 0 (a)] >>"), "invalid");
  // A reference is not followed, since the reader is given only the dictionary and no document to
  // look it up in.
  EXPECT_EQ(read("<< /C 3 0 R >>"), "invalid");
}

TEST(Primitives, DefaultAppearanceGivesColourAndSize) {
  struct Case {
    const char* da;
    Color color;
    double size;
  };
  // The last colour operator wins. Sizes of 0 or below fall back to 12 and 500 is cut to 400; a
  // grey of 2 is clamped to 1. Operands that are missing or not finite numbers leave the default
  // in place.
  const std::vector<Case> cases = {
      {"(/Helv 0 Tf 0 g)", {0, 0, 0}, 12},
      {"(1 0 0 rg /Helv 14 Tf)", {1, 0, 0}, 14},
      {"(/Helv 500 Tf)", {0, 0, 0}, 400},
      {"(0 0 1 rg 1 0 0 rg)", {1, 0, 0}, 12},
      {"(2 g)", {1, 1, 1}, 12},
      {"(0 0 0 1 k /Helv 9 Tf)", {0, 0, 0}, 9},
      {"(x g /Helv -3 Tf)", {0, 0, 0}, 12},
      {"(Tf)", {0, 0, 0}, 12},
      {"(.5 g +7.5 Tf)", {0.5, 0.5, 0.5}, 7.5},
      {"(inf g)", {0, 0, 0}, 12},
  };
  for (const Case& c : cases) {
    const TextLook look = parse_da(parse(std::string("<< /DA ") + c.da + " >>"));
    EXPECT_EQ(look.color, c.color) << c.da;
    EXPECT_EQ(look.size, c.size) << c.da;
  }
  EXPECT_EQ(parse_da(parse("<< /DA /Name >>")), TextLook{});
}

TEST(Primitives, PicturesTurnByQuarters) {
  // Angles wrap into 0 to 270: 450 - 360 = 90, and -90 + 360 = 270. One between quarters goes to a
  // quarter, as 100 does to 90, but 90.5 is not a whole number and counts as no turn, while 180.0
  // is accepted.
  const std::vector<std::pair<const char*, int>> cases = {
      {"450", 90}, {"-90", 270}, {"100", 90}, {"90.5", 0}, {"/N", 0}, {"180.0", 180},
  };
  for (const auto& [value, turn] : cases)
    EXPECT_EQ(picture_turn(parse(std::string("<< /FLPictureRotate ") + value + " >>")), turn)
        << value;
  EXPECT_EQ(picture_turn(parse("<< >>")), 0);
}

TEST(Primitives, FormsCarryTheirBoxAndNoMatrix) {
  const Stream s = form({0, 0, 20, 20}, "0 g\n", Dict{});
  EXPECT_EQ(s.dict.name("Type"), "XObject");
  EXPECT_EQ(s.dict.name("Subtype"), "Form");
  EXPECT_EQ(s.dict.integer("FormType"), 1);
  EXPECT_EQ(*s.dict.get("BBox"),
            Object(Array{Object(0.0), Object(0.0), Object(20.0), Object(20.0)}));
  // Without /Matrix a form uses the identity, so its content is drawn in the same coordinates as
  // its /BBox.
  EXPECT_FALSE(s.dict.contains("Matrix"));
  EXPECT_EQ(s.dict.name("Filter"), "FlateDecode");
  // The stream is stored compressed, so the content has to be decoded before it can be compared.
  EXPECT_EQ(content_of(s), "0 g\n");
  // Lower-case rg sets the fill colour and upper-case RG the stroke colour; swapping them would
  // still give valid content.
  EXPECT_EQ(rg({0, 0.5, 1}), "0 0.5 1 rg\n");
  EXPECT_EQ(rg_stroke({0, 0.5, 1}), "0 0.5 1 RG\n");
}

}  // namespace
}  // namespace folium_annot::test
