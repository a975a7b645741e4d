// The page text builder keeps the invariants every query relies on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/render/text/page_text.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/render/text/search.hpp"

namespace {

using namespace folium_render::text;

// The tests that leave out the rectangle care only about text, line and word break, so they may
// all share one box; direction and corners keep the defaults of TextGlyph.
TextGlyph glyph(std::string text, Rect rect = {0, 0, 10, 10}) {
  TextGlyph g;
  g.text = std::move(text);
  g.rect = rect;
  return g;
}

TEST(PageTextModel, GlyphsWithoutVisibleCharacterAreNotKept) {
  struct Case {
    std::string text;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"", false},
      {"\n", false},
      {std::string("\0\x1f", 2), false},
      {"\x7f", false},
      {"\xc2\x80\xc2\x9f", false},  // U+0080, U+009F
      {"a", true},
      {" ", true},               // a space is visible: it is not a control character
      {"\xc2\xa0", true},        // U+00A0
      {"\t\xef\xac\x81", true},  // a control next to the ligature fi
      {"\xff", true},            // malformed: reads as U+FFFD
  };
  // Each case gets a fresh page, so the size is exactly 0 or 1. Lines and word breaks are arrays
  // parallel to the glyphs, so a refused glyph must leave all three untouched.
  for (const auto& c : cases) {
    PageText page;
    EXPECT_EQ(page.push(glyph(c.text), 0, false), c.kept) << "text of " << c.text.size();
    EXPECT_EQ(page.size(), c.kept ? 1U : 0U);
    EXPECT_EQ(page.lines().size(), page.size());
    EXPECT_EQ(page.space_before().size(), page.size());
  }
}

TEST(PageTextModel, DroppedGlyphLeavesNeighboursJoinedAsBefore) {
  PageText page;
  page.push(glyph("a"), 0, false);
  // The dropped glyph asks for a word break. That flag must vanish with it: carried over to "b",
  // it would turn the text into "a b".
  page.push(glyph(""), 0, true);
  page.push(glyph("b"), 0, false);
  EXPECT_EQ(page.size(), 2U);
  EXPECT_EQ(folium_render::text::plain_text(page), "ab");
  // Nothing empty can be selected as a word of its own.
  EXPECT_EQ(folium_render::text::word_at(page, 0), (std::pair<std::size_t, std::size_t>{0, 1}));
}

// A line number lower than the one before is raised to it: 1 after 3 becomes 3, and 7 after
// 4294967295 becomes 4294967295. The text therefore has a single line break, between "b" and "c".
TEST(PageTextModel, LinesNeverDecrease) {
  PageText page;
  page.push(glyph("a"), 3, false);
  page.push(glyph("b"), 1, false);
  page.push(glyph("c"), 4294967295U, false);
  page.push(glyph("d"), 7, false);
  EXPECT_EQ(std::vector<std::uint32_t>(page.lines().begin(), page.lines().end()),
            (std::vector<std::uint32_t>{3, 3, 4294967295U, 4294967295U}));
  EXPECT_EQ(folium_render::text::plain_text(page), "ab\ncd");
}

TEST(PageTextModel, RectanglesAreStoredInOrderAndTextAsValidUtf8) {
  PageText page;
  // Both corner pairs are given in reverse, so x and y must each be swapped. The text ends in the
  // first two bytes of a three-byte character, and each of the two becomes a U+FFFD of its own.
  ASSERT_TRUE(page.push(glyph("a\xe2\x82", Rect{10, 20, 1, 2}), 0, true));
  EXPECT_EQ(page.glyphs()[0].rect, (Rect{1, 2, 10, 20}));
  EXPECT_EQ(page.glyphs()[0].text, "a\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(page.space_before()[0], 1U);
}

// The larger component picks the quarter and its sign picks the side, so (-1, 0.5) is 2. A zero
// vector has no direction and counts as 0.
TEST(PageTextModel, QuarterTurnOfDirection) {
  using folium_render::text::quarter_of;
  using folium_render::text::Vector2d;
  EXPECT_EQ(quarter_of(Vector2d{1, 0}), 0U);
  EXPECT_EQ(quarter_of(Vector2d{0.7071, 0.7071}), 0U);  // a tie reads as horizontal
  EXPECT_EQ(quarter_of(Vector2d{0, 1}), 1U);
  EXPECT_EQ(quarter_of(Vector2d{-1, 0.5}), 2U);
  EXPECT_EQ(quarter_of(Vector2d{0, -1}), 3U);
  EXPECT_EQ(quarter_of(Vector2d{0, 0}), 0U);
}

TEST(PageTextModel, EmptyPageGivesEmptyResults) {
  namespace t = folium_render::text;
  const PageText page;
  // On a page without glyphs even index 0 is out of range, so each of these must be skipped or end
  // the query.
  const std::vector<std::size_t> some = {0, 1, 2};
  EXPECT_EQ(t::plain_text(page), "");
  EXPECT_EQ(t::text_of(page, 0, 10), "");
  EXPECT_EQ(t::column_text(page, some), "");
  EXPECT_TRUE(t::glyph_rects(page, some).empty());
  EXPECT_TRUE(t::line_rects(page, 0, 10).empty());
  EXPECT_TRUE(t::glyphs_in(page, Rect{-1e9F, -1e9F, 1e9F, 1e9F}).empty());
  EXPECT_FALSE(t::nearest(page, 0, 0).has_value());
  EXPECT_FALSE(t::word_at(page, 0).has_value());
  EXPECT_TRUE(t::find_opts(page, "a", false, false).empty());
}

}  // namespace
