// Queries on page text: text assembly, column text, rectangles, hit testing and words.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "folium/render/text/page_text.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/render/text/search.hpp"

namespace {

namespace t = folium_render::text;
using t::PageText;
using t::Rect;

struct G {
  std::string text;
  Rect rect;
  std::uint32_t line = 0;
  bool space = false;
  t::Point dir{1, 0};
};

PageText page_of(const std::vector<G>& gs) {
  PageText page;
  for (const auto& g : gs) {
    t::TextGlyph glyph;
    glyph.text = g.text;
    glyph.rect = g.rect;
    glyph.dir = g.dir;
    EXPECT_TRUE(page.push(std::move(glyph), g.line, g.space));
  }
  return page;
}

// A line of one-character glyphs, 10 units each, starting at x; a space in `text` becomes a
// word break on the next glyph.
void add_line(std::vector<G>& gs, std::string_view text, float x, float y, std::uint32_t line) {
  bool space = false;
  for (const char c : text) {
    if (c == ' ') {
      space = true;
      x += 10;
      continue;
    }
    gs.push_back(G{std::string(1, c), Rect{x, y, x + 10, y + 12}, line, space});
    space = false;
    x += 10;
  }
}

TEST(TextQueries, TextOfRanges) {
  std::vector<G> gs;
  add_line(gs, "ab cd", 0, 0, 0);
  add_line(gs, "ef", 0, 20, 1);
  const PageText page = page_of(gs);  // a b | c d \n e f
  struct Case {
    std::size_t start, end;
    std::string text;
  };
  const std::vector<Case> cases = {
      {5, 5, ""},     {9, 3, ""},
      {0, 1, "a"},    {1, 3, "b c"},
      {3, 5, "d\ne"}, {0, 6, "ab cd\nef"},
      {4, 100, "ef"}, {6, 7, ""},
      {100, 200, ""}, {0, std::numeric_limits<std::size_t>::max(), "ab cd\nef"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t::text_of(page, c.start, c.end), c.text) << c.start << ".." << c.end;
  }
  EXPECT_EQ(t::plain_text(page), t::text_of(page, 0, page.size()));
}

TEST(TextQueries, WordBreaksAndLineBreaks) {
  const PageText one_line = page_of({{"a", {0, 0, 5, 5}, 0, false}, {"b", {6, 0, 9, 5}, 0, true}});
  EXPECT_EQ(t::text_of(one_line, 0, 2), "a b");
  for (const bool flag : {false, true}) {
    const PageText two_lines =
        page_of({{"a", {0, 0, 5, 5}, 0, false}, {"b", {0, 9, 5, 14}, 1, flag}});
    EXPECT_EQ(t::text_of(two_lines, 0, 2), "a\nb");
    EXPECT_EQ(t::plain_text(two_lines), "a\nb");
  }
}

TEST(TextQueries, ColumnTextOfTwoColumns) {
  std::vector<G> gs;
  add_line(gs, "left", 0, 0, 0);
  add_line(gs, "one", 0, 20, 1);
  add_line(gs, "right", 200, 0, 2);
  add_line(gs, "two", 200, 20, 3);
  const PageText page = page_of(gs);
  std::vector<std::size_t> all(page.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  EXPECT_EQ(t::column_text(page, all), "left\tright\none\ttwo");
}

TEST(TextQueries, ColumnTextOrdersRightToLeftRows) {
  const std::string shalom = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";  // Hebrew letters
  const std::string olam = "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d";
  const std::vector<G> hebrew = {
      {shalom, {0, 0, 40, 12}, 0, false},
      {olam, {200, 0, 240, 12}, 1, false},
  };
  const std::vector<std::size_t> both = {0, 1};
  EXPECT_EQ(t::column_text(page_of(hebrew), both), olam + "\t" + shalom);

  // One Latin-only piece keeps the row left to right.
  const std::vector<G> mixed = {
      {"latin", {0, 0, 40, 12}, 0, false},
      {olam, {200, 0, 240, 12}, 1, false},
  };
  EXPECT_EQ(t::column_text(page_of(mixed), both), "latin\t" + olam);

  // A row where each piece holds some right-to-left text counts as right to left.
  const std::vector<G> arabic = {
      {"x", {0, 0, 10, 12}, 0, false},
      {"\xd8\xb3", {10, 0, 20, 12}, 0, false},  // Arabic seen
      {"\xd8\xb3", {200, 0, 210, 12}, 1, false},
  };
  const std::vector<std::size_t> three = {0, 1, 2};
  EXPECT_EQ(t::column_text(page_of(arabic), three), "\xd8\xb3\tx\xd8\xb3");
}

TEST(TextQueries, ColumnTextOfRotatedSelection) {
  std::vector<G> gs = {
      {"a", {0, 0, 10, 10}, 0, false},
      {"b", {300, 0, 310, 10}, 1, false},
      {"c", {0, 50, 10, 60}, 2, false, t::Point{0.2F, 0.98F}},
  };
  const PageText page = page_of(gs);
  const std::vector<std::size_t> order = {2, 0, 1};
  EXPECT_EQ(t::column_text(page, order), "c\na\nb");
  // Below the threshold the row layout applies.
  gs[2].dir = t::Point{0.99F, 0.14F};
  gs[2].rect = Rect{0, 0, 10, 10};
  gs[2].line = 1;
  gs[1].line = 2;
  std::swap(gs[1], gs[2]);
  const std::vector<std::size_t> all = {0, 1, 2};
  EXPECT_EQ(t::column_text(page_of(gs), all), "a\tc\tb");
}

TEST(TextQueries, ColumnTextMarksGapsAndSkipsBadIndices) {
  std::vector<G> gs;
  add_line(gs, "abcd", 0, 0, 0);
  const PageText page = page_of(gs);
  const std::vector<std::size_t> gap = {0, 1, 3, 99};
  EXPECT_EQ(t::column_text(page, gap), "ab d");
  const std::vector<std::size_t> none = {};
  EXPECT_EQ(t::column_text(page, none), "");
}

TEST(TextQueries, ColumnTextRowBoundsAreNotWidened) {
  // The second piece's centre (9) lies in the first row (0..12); the third piece's centre (18)
  // lies in the second piece's box but not in the row, so it starts a row of its own.
  const std::vector<G> gs = {
      {"a", {0, 0, 10, 12}, 0, false},
      {"b", {100, 3, 110, 15}, 1, false},
      {"c", {200, 12, 210, 24}, 2, false},
  };
  const std::vector<std::size_t> all = {0, 1, 2};
  EXPECT_EQ(t::column_text(page_of(gs), all), "a\tb\nc");
}

TEST(TextQueries, GlyphRectsRuns) {
  std::vector<G> gs;
  add_line(gs, "abcdefg", 0, 0, 0);
  gs.push_back(G{"h", {0, 20, 10, 32}, 1, false});
  const PageText page = page_of(gs);
  struct Case {
    std::vector<std::size_t> indices;
    std::vector<Rect> rects;
  };
  const std::vector<Case> cases = {
      {{3, 4, 6}, {{30, 0, 50, 12}, {60, 0, 70, 12}}},
      {{4, 3}, {{40, 0, 50, 12}, {30, 0, 40, 12}}},
      {{6, 7}, {{60, 0, 70, 12}, {0, 20, 10, 32}}},  // consecutive but on another line
      {{1, 2, 99, 3}, {{10, 0, 30, 12}}},            // stops at the first bad index
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(t::glyph_rects(page, c.indices), c.rects);
}

TEST(TextQueries, LineRectsOneRectanglePerLine) {
  std::vector<G> gs;
  add_line(gs, "ab", 0, 0, 0);
  add_line(gs, "cde", 5, 20, 1);
  const PageText page = page_of(gs);
  EXPECT_EQ(t::line_rects(page, 1, 4), (std::vector<Rect>{{10, 0, 20, 12}, {5, 20, 25, 32}}));
  EXPECT_EQ(t::line_rects(page, 0, 100), (std::vector<Rect>{{0, 0, 20, 12}, {5, 20, 35, 32}}));
  EXPECT_TRUE(t::line_rects(page, 3, 3).empty());
  EXPECT_TRUE(t::line_rects(page, 4, 1).empty());
}

TEST(TextQueries, GlyphsInEitherCornerOrder) {
  std::vector<G> gs;
  add_line(gs, "abcde", 0, 0, 0);  // centres x = 5, 15, 25, 35, 45; y = 6
  const PageText page = page_of(gs);
  const std::vector<std::size_t> expected = {1, 2, 3};
  // Edges run exactly through the centres of glyphs 1 and 3.
  EXPECT_EQ(t::glyphs_in(page, Rect{15, 6, 35, 6}), expected);
  EXPECT_EQ(t::glyphs_in(page, Rect{35, 6, 15, 6}), expected);
  EXPECT_EQ(t::glyphs_in(page, Rect{15, 0, 35, 12}), expected);
  EXPECT_EQ(t::glyphs_in(page, Rect{35, 12, 15, 0}), expected);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(t::glyphs_in(page, Rect{nan, 0, 25, 12}), (std::vector<std::size_t>{2}));
  EXPECT_TRUE(t::glyphs_in(page, Rect{nan, 0, nan, 12}).empty());
}

TEST(TextQueries, NearestGlyph) {
  const std::vector<G> gs = {
      {"a", {0, 0, 10, 10}, 0, false},
      {"b", {5, 0, 15, 10}, 0, false},  // overlaps a
      {"c", {100, 0, 110, 10}, 0, false},
      {"d", {0, 30, 10, 40}, 1, false},
  };
  const PageText page = page_of(gs);
  struct Case {
    float x, y;
    std::size_t index;
  };
  const std::vector<Case> cases = {
      {7, 5, 0},    // inside a and b: the lower index wins
      {12, 5, 1},   // inside b only
      {60, 5, 2},   // 45 from b, 40 from c
      {5, 22, 3},   // 12 below a costs 36, 8 above d costs 24
      {40, 15, 1},  // a: 30 + 3 * 5, b: 25 + 3 * 5, d: 30 + 3 * 15
  };
  for (const auto& c : cases) EXPECT_EQ(t::nearest(page, c.x, c.y), c.index) << c.x << "," << c.y;
}

TEST(TextQueries, WordAround) {
  std::vector<G> gs;
  add_line(gs, "ab cd", 0, 0, 0);
  add_line(gs, "ef", 0, 20, 1);
  gs.push_back(G{" ", {20, 20, 30, 32}, 1, false});
  gs.push_back(G{"g", {30, 20, 40, 32}, 1, false});
  const PageText page = page_of(gs);  // a b | c d \n e f ' ' g
  using W = std::pair<std::size_t, std::size_t>;
  struct Case {
    std::size_t index;
    std::optional<W> word;
  };
  const std::vector<Case> cases = {
      {0, W{0, 1}}, {1, W{0, 1}},                     // ends where the next glyph has a word break
      {2, W{2, 3}}, {3, W{2, 3}},      {4, W{4, 5}},  // the first glyph of a line stays on its line
      {5, W{4, 5}},                                   // a blank neighbour ends the word
      {6, W{4, 7}},  // a blank glyph itself joins its non-blank neighbours
      {7, W{7, 7}}, {8, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(t::word_at(page, c.index), c.word) << c.index;
}

// Random pages with coordinates that are not numbers or infinite go through every query.
TEST(TextQueries, HostileGeometryNeverBreaksAQuery) {
  std::mt19937 rng(20261216);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::max(),
                            -0.0F,
                            0.0F,
                            1e-40F};
  const std::string texts[] = {"a", "ffi", "\xd7\xa9", " ", "A", "\xc4\xb0", "\xff\xfe", "."};
  const auto coord = [&] {
    if (rng() % 3 == 0) return specials[rng() % std::size(specials)];
    return static_cast<float>(static_cast<int>(rng() % 400) - 50);
  };
  for (int round = 0; round < 200; ++round) {
    PageText page;
    const std::size_t count = rng() % 40;
    std::uint32_t line = 0;
    for (std::size_t i = 0; i < count; ++i) {
      t::TextGlyph g;
      g.text = texts[rng() % std::size(texts)];
      g.rect = Rect{coord(), coord(), coord(), coord()};
      g.dir = t::Point{coord(), coord()};
      if (rng() % 4 == 0) line += 1;
      page.push(std::move(g), line, rng() % 2 == 0);
    }
    std::vector<std::size_t> indices(rng() % 50);
    for (auto& i : indices) i = rng() % (count + 3);
    const std::size_t a = rng() % (count + 2);
    const std::size_t b = rng() % (count + 2);
    const Rect area{coord(), coord(), coord(), coord()};

    const std::string all = t::plain_text(page);
    EXPECT_LE(t::text_of(page, a, b).size(), all.size());
    (void)t::column_text(page, indices);
    for (const Rect& r : t::glyph_rects(page, indices)) (void)r;
    EXPECT_LE(t::line_rects(page, a, b).size(), b > a ? b - a : 0);
    for (const std::size_t i : t::glyphs_in(page, area)) EXPECT_LT(i, page.size());
    const auto near = t::nearest(page, coord(), coord());
    EXPECT_EQ(near.has_value(), page.size() > 0);
    if (near) {
      EXPECT_LT(*near, page.size());
    }
    if (const auto w = t::word_at(page, a)) {
      EXPECT_LE(w->first, a);
      EXPECT_GE(w->second, a);
      EXPECT_LT(w->second, page.size());
    }
    for (const auto& hit : t::find_opts(page, "a", false, rng() % 2 == 0)) {
      EXPECT_LT(hit.start, hit.end);
      EXPECT_LE(hit.end, page.size());
    }
    (void)t::find_opts_limited(page, " i . ", true, true, 3);
  }
}

}  // namespace
