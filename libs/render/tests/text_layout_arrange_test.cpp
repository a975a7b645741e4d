// Reading order of one flow: overprints, runs, columns, headings, word spaces, scripts and
// overlapping pieces of a line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/render/text/layout.hpp"
#include "text_layout_fixtures.hpp"

namespace {

using folium_render::text::arrange;
using folium_render::text::arrange_flow;
using namespace folium_render::text;
using namespace layout_fixtures;

std::string arranged(const std::vector<TextGlyph>& g) { return read(g, arrange(g)); }

TEST(Arrange, OverprintedCopiesCollapse) {
  // Four drawings of one glyph within a fifth of its height (10) keep only the first.
  std::vector<TextGlyph> g = {glyph("A", 0, 0, 5, 10), glyph("A", 0.5F, 0.3F, 5.5F, 10.3F),
                              glyph("A", 1.9F, 0, 6.9F, 10), glyph("A", 1, 1.9F, 6, 11.9F)};
  auto a = arrange(g);
  ASSERT_EQ(a.order.size(), 1U);
  EXPECT_EQ(a.order[0], 0U);

  // Offsets of a fifth of the height or more are separate glyphs.
  g = {glyph("A", 0, 0, 5, 10), glyph("A", 2, 0, 7, 10)};
  EXPECT_EQ(arrange(g).order.size(), 2U);

  // Two narrow letters in a row are two letters, even when one stands less than a fifth of
  // its height after the other: Helvetica's "l" is 0.222 em wide in a box 1.156 em high.
  g = {glyph("w", 0, -2.25F, 7.22F, 9.31F), glyph("i", 7.22F, -2.25F, 9.44F, 9.31F),
       glyph("l", 9.44F, -2.25F, 11.66F, 9.31F), glyph("l", 11.66F, -2.25F, 13.88F, 9.31F)};
  EXPECT_EQ(arranged(g), "will");
  // A fake bold copy of a narrow letter, a hair to the right, still goes.
  g = {glyph("l", 0, 0, 2.22F, 11.56F), glyph("l", 0.3F, 0, 2.52F, 11.56F)};
  EXPECT_EQ(arrange(g).order.size(), 1U);

  // Only the four glyphs drawn just before are compared: a copy five glyphs later stays.
  g = line("Abcdef", 0, 0);
  g.push_back(glyph("A", 0, 0, 5, 10));
  EXPECT_EQ(arrange(g).order.size(), 7U);
}

TEST(Arrange, WordDrawnTwiceReadsOnce) {
  // Fake bold: the same word drawn again at the same place.
  std::vector<TextGlyph> g = line("Bold", 0, 0);
  append(g, line("Bold", 0.3F, 0));
  EXPECT_EQ(arranged(g), "Bold");

  std::vector<TextGlyph> h = line("Hello world", 10, 0);
  append(h, line("Hello world", 10, 0));
  EXPECT_EQ(arranged(h), "Hello world");

  // Narrow letters: the second drawing would still continue the first one's run, but the run
  // reaches more than a height past its start and its first three letters come again.
  std::vector<TextGlyph> narrow = line("abcde", 0, 0, 10, 3);
  append(narrow, line("abcde", 0.2F, 0, 10, 3));
  EXPECT_EQ(arranged(narrow), "abcde");

  // A line drawn again after other text is found by its text and place.
  std::vector<TextGlyph> later = line("Total due", 0, 0);
  append(later, line("other line", 0, 40));
  append(later, line("Total due", 0.5F, 0.5F));
  EXPECT_EQ(arranged(later), "Total due\nother line");

  // Single glyphs are never dropped as repeated runs.
  std::vector<TextGlyph> single = line("x", 100, 0);
  append(single, line("other line", 0, 40));
  append(single, line("x", 100.3F, 0));
  EXPECT_EQ(arrange(single).order.size(), 11U);
}

TEST(Arrange, LinesAndWordSpaces) {
  struct Case {
    const char* name;
    std::vector<TextGlyph> glyphs;
    std::string text;
  };
  std::vector<TextGlyph> two_lines = line("first line", 0, 0);
  append(two_lines, line("second line", 0, 12));
  std::vector<TextGlyph> tracked;  // letters spread, words spread further
  for (const auto& [c, x] : std::vector<std::pair<const char*, float>>{{"S", 0},
                                                                       {"P", 7},
                                                                       {"A", 14},
                                                                       {"C", 21},
                                                                       {"E", 28},
                                                                       {"D", 41},
                                                                       {"O", 48},
                                                                       {"U", 55},
                                                                       {"T", 62}}) {
    tracked.push_back(glyph(c, x, 0, x + 5, 10));
  }
  const std::vector<Case> cases = {
      {"single words", line("word", 0, 0), "word"},
      {"two lines", two_lines, "first line\nsecond line"},
      {"two glyphs apart", line("5 7", 0, 0), "5 7"},
      {"two glyphs together", line("57", 0, 0), "57"},
      {"three glyphs", line("a bc", 0, 0), "a bc"},
      {"letter-spaced heading", tracked, "SPACE DOUT"},
      {"CJK without gaps", line("中文文本测试", 0, 0, 10, 10), "中文文本测试"},
      {"CJK with small gaps", line("中 文 本", 0, 0, 10, 10), "中文本"},
      {"Thai close together", line("ก ข", 0, 0), "กข"},
      {"Thai far apart", line("ก   ข", 0, 0), "ก ข"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(arranged(c.glyphs), c.text) << c.name;
  }
}

TEST(Arrange, CjkGetsSpacesOnlyForWideGaps) {
  // A gap of at least half the height (and above the letter gap) is a real space.
  std::vector<TextGlyph> g = {glyph("中", 0, 0, 10, 10), glyph("文", 10, 0, 20, 10),
                              glyph("本", 20, 0, 30, 10), glyph("测", 36, 0, 46, 10)};
  EXPECT_EQ(arranged(g), "中文本 测");
  g.back() = glyph("测", 34, 0, 44, 10);
  EXPECT_EQ(arranged(g), "中文本测");
}

TEST(Arrange, DrawnSpacesCarryTheBreak) {
  // A drawn space glyph never gets a break mark, nor does the glyph after it.
  std::vector<TextGlyph> g = {glyph("a", 0, 0, 5, 10), glyph(" ", 5, 0, 8, 10),
                              glyph("b", 11, 0, 16, 10), glyph("c", 16, 0, 21, 10)};
  const auto a = arrange(g);
  ASSERT_EQ(a.order.size(), 4U);
  EXPECT_EQ(a.breaks, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(Arrange, ColumnsComeLeftThenRight) {
  // Lines of two columns drawn interleaved; the right column starts a little higher.
  std::vector<TextGlyph> g;
  const char* left[] = {"left one", "left two", "left three"};
  const char* right[] = {"right one", "right two", "right three"};
  for (int i = 0; i < 3; ++i) {
    append(g, line(left[i], 50, 100.0F + 12.0F * i));
    append(g, line(right[i], 300, 96.0F + 12.0F * i));
  }
  EXPECT_EQ(arranged(g), "left one\nleft two\nleft three\nright one\nright two\nright three");
}

TEST(Arrange, SpanningHeadingComesFirst) {
  std::vector<TextGlyph> g;
  for (int i = 0; i < 2; ++i) {
    append(g, line(i == 0 ? "aaaa bbbb" : "cccc dddd", 50, 100.0F + 12.0F * i));
    append(g, line(i == 0 ? "eeee ffff" : "gggg hhhh", 300, 100.0F + 12.0F * i));
  }
  // The heading is drawn last and spans both columns.
  append(g, line("A heading across the whole page width", 50, 60, 14, 10));
  EXPECT_EQ(arranged(g),
            "A heading across the whole page width\naaaa bbbb\ncccc dddd\neeee ffff\ngggg hhhh");
}

TEST(Arrange, RightToLeftLines) {
  // Arabic drawn in visual order (left to right on the page): logical "ابت ثجح".
  std::vector<TextGlyph> arabic = line("حجث تبا", 0, 0);
  EXPECT_EQ(arranged(arabic), "ابت ثجح");

  // With a drawn space between the words the stretch spans it.
  std::vector<TextGlyph> spaced = {glyph("ح", 0, 0, 5, 10), glyph("ج", 5, 0, 10, 10),
                                   glyph(" ", 10, 0, 13, 10), glyph("ب", 13, 0, 18, 10),
                                   glyph("ا", 18, 0, 23, 10)};
  EXPECT_EQ(arranged(spaced), "اب جح");

  // Digits between two Hebrew words keep their own order.
  std::vector<TextGlyph> mixed = line("בא 12 דג", 0, 0);
  EXPECT_EQ(arranged(mixed), "אב 12 גד");
}

TEST(Arrange, LineDrawnOutOfOrderIsMerged) {
  // The second word is drawn first; the two runs lie on one line and touch.
  std::vector<TextGlyph> g = line("world", 40, 0);
  append(g, line("Hello", 10, 0));
  EXPECT_EQ(arranged(g), "Hello world");

  // Whole line drawn from its last word to its first.
  std::vector<TextGlyph> r;
  const char* words[] = {"alpha", "beta", "gamma", "delta"};
  float x = 0;
  std::vector<std::vector<TextGlyph>> pieces;
  for (const char* w : words) {
    pieces.push_back(line(w, x, 0));
    x += 5.0F * static_cast<float>(std::string(w).size()) + 3.0F;
  }
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) append(r, *it);
  EXPECT_EQ(arranged(r), "alpha beta gamma delta");

  // Heights differing by 35 percent or more are not one line.
  std::vector<TextGlyph> sizes = line("small", 25, 4, 9);
  append(sizes, line("big", 0, 0, 14));
  const auto a = arrange(sizes);
  EXPECT_NE(a.line_ids.front(), a.line_ids.back());
}

TEST(Arrange, OverlappingPiecesStayTogether) {
  // A form value drawn over its label: each text stays whole, with a space between.
  std::vector<TextGlyph> g = line("Label:", 10, 0);
  append(g, line("John", 12, 0));
  EXPECT_EQ(arranged(g), "Label: John");

  // Touching edges (overlap below a quarter of the height) interleave by position.
  std::vector<TextGlyph> t = line("cdefg", 10.5F, 0);
  append(t, line("ab", 1, 0));
  EXPECT_EQ(arranged(t), "abcdefg");
}

TEST(Arrange, ZeroWidthMarksFollowTheirBase) {
  // A combining acute accent with no width, drawn after the word.
  std::vector<TextGlyph> g = line("cafe", 0, 0);
  g.push_back(glyph("\xCC\x81", 15, 0, 15, 10));
  EXPECT_EQ(arranged(g), "cafe\xCC\x81");
  // Drawn after a long word, the accent is a piece of its own and is slotted in by position.
  std::vector<TextGlyph> mid = line("abcdefgh", 0, 0);
  mid.push_back(glyph("\xCC\x81", 4.9F, 0, 4.9F, 10));
  EXPECT_EQ(arranged(mid),
            "a\xCC\x81"
            "bcdefgh");
  // A line of thin glyphs only is ordered by position.
  std::vector<TextGlyph> thin = {glyph("y", 2, 0, 2, 10), glyph("x", 1, 0, 1, 10)};
  EXPECT_EQ(arranged(thin), "xy");
}

TEST(Arrange, OutputListsAgree) {
  std::vector<TextGlyph> g;
  append(g, line("one two three", 0, 0));
  append(g, line("one two three", 0, 0));
  append(g, line("four five", 0, 14));
  append(g, line("six", 200, 0));
  const auto a = arrange(g);
  ASSERT_EQ(a.order.size(), a.line_ids.size());
  ASSERT_EQ(a.order.size(), a.breaks.size());
  EXPECT_EQ(a.line_ids.front(), 0U);
  for (std::size_t k = 1; k < a.line_ids.size(); ++k) {
    EXPECT_LE(a.line_ids[k] - a.line_ids[k - 1], 1U);
    if (a.line_ids[k] != a.line_ids[k - 1]) {
      EXPECT_EQ(a.breaks[k], 0U);
    }
  }
  EXPECT_EQ(read(g, a), "one two three\nfour five\nsix");
  EXPECT_TRUE(arrange({}).order.empty());
}

TEST(ArrangeFlow, MapsBackToGlyphIndices) {
  std::vector<CapturedGlyph> page(6);
  const char* texts[] = {"x", "b", "y", "a", "z", "c"};
  for (std::size_t i = 0; i < page.size(); ++i) {
    page[i].glyph = glyph(texts[i], 0, 100.0F + static_cast<float>(i), 1, 101);
  }
  // Flow of glyphs 5, 3, 1 whose frame boxes put "a b c" left to right.
  auto flow = arrange_flow(page, {5, 3, 1, 99},
                           {Rect{24, 0, 29, 10}, Rect{0, 0, 5, 10}, Rect{10, 0, 15, 10}}, false, 0);
  EXPECT_EQ(flow.order, (std::vector<std::uint64_t>{3, 1, 5}));
  EXPECT_EQ(flow.breaks, (std::vector<std::uint8_t>{0, 0, 1}));
  EXPECT_FLOAT_EQ(flow.top, 101.0F);
  EXPECT_FALSE(flow.upright);

  // An index past the glyph list is passed over and never named in the order, even when it
  // comes first.
  auto skipped = arrange_flow(
      page, {99, 1, 3}, {Rect{0, 0, 5, 10}, Rect{20, 0, 25, 10}, Rect{5, 0, 10, 10}}, true, 0);
  EXPECT_EQ(skipped.order, (std::vector<std::uint64_t>{3, 1}));
  EXPECT_EQ(skipped.line_ids.size(), 2U);

  auto empty = arrange_flow(page, {}, {}, true, 2);
  EXPECT_TRUE(empty.order.empty());
  EXPECT_EQ(empty.top, std::numeric_limits<float>::infinity());
  EXPECT_EQ(empty.orientation, 2);
}

}  // namespace
