// Flows of a page: quarter-turn frames, rotated groups, curved runs, ranks, and the page text
// assembled from them.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "folium/render/text/flows.hpp"
#include "folium/render/text/queries.hpp"
#include "text_layout_fixtures.hpp"

namespace {

using folium_render::text::build_flows;
using folium_render::text::build_page_text;
using folium_render::text::CapturedGlyph;
using folium_render::text::plain_text;
using folium_render::text::Point;
using folium_render::text::quarter_box;
using folium_render::text::Rect;
using folium_render::text::Vector2d;
using namespace layout_fixtures;

// Every page in these tests has this size. The quarter-turn boxes are measured from its far edges,
// so the numbers expected in QuarterTurnFrames change with it.
constexpr float page_w = 612.0F;
constexpr float page_h = 792.0F;

// Page y runs down, so a positive angle turns clockwise as seen on the page: 30 degrees gives
// about (0.87, 0.5), heading right and down.
Vector2d at_angle(double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  return {std::cos(r), std::sin(r)};
}

// Counterpart of the fixtures' append, which takes TextGlyph lists, for captured glyphs.
void append(std::vector<CapturedGlyph>& to, const std::vector<CapturedGlyph>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Runs the whole path from captured glyphs through flows and page assembly to the string, so a
// test can check reading order without looking at the flows.
std::string page_text(const std::vector<CapturedGlyph>& glyphs) {
  return plain_text(build_page_text(glyphs, page_w, page_h));
}

TEST(Flows, QuarterTurnFrames) {
  const Rect r{100, 200, 110, 212};
  struct Case {
    std::size_t quarter;
    Rect box;
  };
  // Quarter 1 swaps the axes and measures from the right edge: y0 is 612 - 110 = 502. Quarter 2
  // measures both axes from the far edges, with 792 - 212 = 580 as its top. Quarter 3 takes that
  // 580 as its left edge and the old x range as its y range.
  const std::vector<Case> cases = {
      {0, {100, 200, 110, 212}},
      {1, {200, 502, 212, 512}},
      {2, {502, 580, 512, 592}},
      {3, {580, 100, 592, 110}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quarter_box(r, c.quarter, page_w, page_h), c.box) << "quarter " << c.quarter;
  }
}

TEST(Flows, TextAlongAnArcIsOneCurvedRun) {
  // Letters set over the top of a circle, left to right, turning 4 degrees per letter.
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";
  std::vector<CapturedGlyph> arc;
  const double radius = 100.0;
  for (std::size_t k = 0; k < letters.size(); ++k) {
    // The angle falls by 0.07 per letter, from 150 degrees to about 34, which on a radius of 100
    // is a step of 7 along the arc. Letters 6 wide then leave gaps of about 1, too small for a
    // word space.
    const double theta = 150.0 * std::numbers::pi / 180.0 - 0.07 * static_cast<double>(k);
    const Point origin{static_cast<float>(300.0 + radius * std::cos(theta)),
                       static_cast<float>(400.0 - radius * std::sin(theta))};
    // The direction is the circle's tangent for a falling angle, with y down: (0.5, -0.87) at 150
    // degrees, climbing to the right, and (1, 0) at the top.
    arc.push_back(
        captured(letters.substr(k, 1), origin, Vector2d{std::sin(theta), std::cos(theta)}, 6.0F));
  }
  const auto flows = build_flows(arc, page_w, page_h);
  // Letters near the top of the arc are almost level, yet they must stay with the curve and not be
  // split off into an upright flow.
  EXPECT_TRUE(flows.main.empty());
  ASSERT_EQ(flows.rotated.size(), 1U);
  const auto& f = flows.rotated[0];
  ASSERT_EQ(f.order.size(), letters.size());
  for (std::size_t k = 0; k < f.order.size(); ++k) {
    EXPECT_EQ(f.order[k], k);
    EXPECT_EQ(f.line_ids[k], 0U);
  }
  EXPECT_FALSE(f.upright);
  EXPECT_EQ(page_text(arc), letters);
}

TEST(Flows, TiltedGlyphJoinsItsLineAsACurve) {
  // One glyph of a horizontal word tilted by 10 degrees (smaller component 0.17).
  std::vector<CapturedGlyph> g = captured_line("level", Point{50, 100}, Vector2d{1, 0});
  const CapturedGlyph& middle = g[2];
  // The left edge of the old glyph's quad is its origin on the baseline, x = 60, so the tilted
  // letter starts where the level one did. The reference into g[2] is read before the assignment
  // overwrites that glyph.
  g[2] = captured("v", Point{middle.glyph.quad[0].x, 100}, at_angle(10), 5.0F);
  const auto flows = build_flows(g, page_w, page_h);
  // One tilted letter takes the four level ones with it: the word stays whole in a single rotated
  // flow, and nothing is left for the upright one.
  EXPECT_TRUE(flows.main.empty());
  ASSERT_EQ(flows.rotated.size(), 1U);
  EXPECT_EQ(flows.rotated[0].order.size(), 5U);
  EXPECT_EQ(page_text(g), "level");
}

TEST(Flows, RotatedLinesGroupByDirection) {
  const Vector2d d30 = at_angle(30);
  // This is d30 turned a further quarter, the direction in which lines follow one another in the
  // slanted text. Moving 12 along it puts the second line just under the first, whose glyphs are
  // 10 high.
  const Vector2d down30{-d30.y, d30.x};
  std::vector<CapturedGlyph> same = captured_line("first slanted", Point{100, 100}, d30);
  append(same, captured_line("second slanted",
                             Point{static_cast<float>(100 + 12 * down30.x),
                                   static_cast<float>(100 + 12 * down30.y)},
                             d30));
  auto flows = build_flows(same, page_w, page_h);
  ASSERT_EQ(flows.rotated.size(), 1U);
  // One flow holds both lines, numbered 0 and 1 within it.
  EXPECT_EQ(flows.rotated[0].line_ids.back(), 1U);
  EXPECT_EQ(page_text(same), "first slanted\nsecond slanted");

  std::vector<CapturedGlyph> two = captured_line("thirty", Point{100, 100}, d30);
  append(two, captured_line("sixty", Point{300, 500}, at_angle(60)));
  flows = build_flows(two, page_w, page_h);
  EXPECT_EQ(flows.rotated.size(), 2U);

  // A single rotated glyph is a flow of its own.
  std::vector<CapturedGlyph> one = {captured("x", Point{10, 10}, at_angle(45), 5.0F)};
  flows = build_flows(one, page_w, page_h);
  ASSERT_EQ(flows.rotated.size(), 1U);
  EXPECT_EQ(flows.rotated[0].order, (std::vector<std::uint64_t>{0}));
}

TEST(Flows, AxisAlignedPagesHaveNoRanks) {
  // A smaller component of 0.15, about 8.6 degrees, still counts as level, while the 10 degree
  // letter in TiltedGlyphJoinsItsLineAsACurve does not.
  const double s = 0.15;
  std::vector<CapturedGlyph> g =
      captured_line("edge", Point{50, 100}, Vector2d{std::sqrt(1 - s * s), s});
  append(g, captured_line("flat", Point{50, 200}, Vector2d{1, 0}));
  const auto flows = build_flows(g, page_w, page_h);
  EXPECT_TRUE(flows.rotated.empty());
  // With no rotated flow there is nothing to place between the lines, so the ranks stay empty.
  // Code that reads them must allow for that.
  EXPECT_TRUE(flows.ranks.empty());
  ASSERT_EQ(flows.main.size(), 1U);
  EXPECT_EQ(flows.main[0].order.size(), 8U);
}

TEST(Flows, EqualTopsKeepQuarterOrder) {
  std::vector<CapturedGlyph> g = {captured("v", Point{300, 50}, Vector2d{0, 1}, 5.0F),
                                  captured("h", Point{100, 58}, Vector2d{1, 0}, 5.0F)};
  // Line both glyphs up on the same top edge.
  const float shift = g[0].glyph.rect.y0 - g[1].glyph.rect.y0;
  // Quad and box move together so that they keep describing the same glyph. Both tops are
  // nominally 50, and the shift removes what rounding leaves, because the tie must be exact.
  for (Point& p : g[1].glyph.quad) p.y += shift;
  g[1].glyph.rect.y0 += shift;
  g[1].glyph.rect.y1 += shift;
  const auto flows = build_flows(g, page_w, page_h);
  ASSERT_EQ(flows.main.size(), 2U);
  // The level glyph was drawn second but comes first: on equal tops the lower quarter wins, not
  // the drawing order.
  EXPECT_EQ(flows.main[0].orientation, 0);
  EXPECT_EQ(flows.main[1].orientation, 1);
  EXPECT_EQ(flows.main[0].top, flows.main[1].top);
}

TEST(PageTextAssembly, EveryQuarterTurnReads) {
  struct Case {
    const char* name;
    std::vector<CapturedGlyph> glyphs;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"upright", captured_line("plain words", Point{50, 100}, Vector2d{1, 0}), "plain words"},
      {"downwards", captured_line("down text", Point{300, 100}, Vector2d{0, 1}), "down text"},
      {"upside down", captured_line("flip side", Point{500, 400}, Vector2d{-1, 0}), "flip side"},
      {"upwards", captured_line("going up", Point{80, 600}, Vector2d{0, -1}), "going up"},
      {"empty page", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(page_text(c.glyphs), c.text) << c.name;
}

TEST(PageTextAssembly, RotatedLabelLandsBetweenTheLinesItRanksBetween) {
  std::vector<CapturedGlyph> g = captured_line("line one", Point{50, 108}, Vector2d{1, 0});
  append(g, captured_line("line two", Point{50, 208}, Vector2d{1, 0}));
  append(g, captured_line("line three", Point{50, 308}, Vector2d{1, 0}));
  append(g, captured_line("XYZ", Point{400, 245}, at_angle(30)));
  // The lines have their tops at 100, 200 and 300, and the label spans roughly 238 to 254. It is
  // drawn last, yet its place on the page decides where it is read.
  EXPECT_EQ(page_text(g), "line one\nline two\nXYZ\nline three");
  const auto page = build_page_text(g, page_w, page_h);
  // The label takes a line number of its own, so the last of the four lines is number 3.
  EXPECT_EQ(page.lines().back(), 3U);
}

TEST(PageTextAssembly, UnrankedRotatedFlowComesLast) {
  // The rotated glyph sits exactly on an upright copy drawn four glyphs before it, so the page
  // read by quarter-turns drops it as an overprint and it has no rank.
  std::vector<CapturedGlyph> g = captured_line("Q", Point{0, 8}, Vector2d{1, 0});
  // Only the top left corners are made to coincide; the tilted box is wider than the upright one.
  CapturedGlyph tilted = captured("Q", Point{0, 8}, at_angle(30), 5.0F);
  const float dx = g[0].glyph.rect.x0 - tilted.glyph.rect.x0;
  const float dy = g[0].glyph.rect.y0 - tilted.glyph.rect.y0;
  for (Point& p : tilted.glyph.quad) p = Point{p.x + dx, p.y + dy};
  tilted.glyph.rect = Rect{tilted.glyph.rect.x0 + dx, tilted.glyph.rect.y0 + dy,
                           tilted.glyph.rect.x1 + dx, tilted.glyph.rect.y1 + dy};
  // Drawn after another word, so that it does not continue the upright copy as a curve.
  append(g, captured_line("end", Point{0, 108}, Vector2d{1, 0}));
  // The three letters of "end" keep the first glyph within the four that an overprint is compared
  // with. A longer word would push it out, and the tilted copy would then get a rank.
  g.push_back(tilted);
  const auto flows = build_flows(g, page_w, page_h);
  // Ranks are indexed like the captured glyphs, one for each, so the last one belongs to the
  // tilted copy.
  ASSERT_EQ(flows.ranks.size(), g.size());
  EXPECT_EQ(flows.ranks.back(), folium_render::text::unranked);
  // Being dropped from the ranking pass does not remove the glyph from the page text: it is still
  // read, on a line of its own at the end.
  EXPECT_EQ(page_text(g), "Q\nend\nQ");
}

TEST(PageTextAssembly, GlyphsWithoutUsableBoxOrTextAreLeftOut) {
  std::vector<CapturedGlyph> g = captured_line("ab", Point{50, 100}, Vector2d{1, 0});
  g.push_back(g[1]);
  g.back().glyph.text = "\x01";
  g.back().glyph.rect.x0 = 200;
  g.push_back(g[1]);
  g.back().glyph.text = "c";
  // This glyph has visible text, so it is the infinite right edge that rules it out.
  g.back().glyph.rect.x1 = std::numeric_limits<float>::infinity();
  const auto page = build_page_text(g, page_w, page_h);
  EXPECT_EQ(plain_text(page), "ab");
}

}  // namespace
