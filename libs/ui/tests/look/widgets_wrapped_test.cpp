/*
 * Checks how text is broken into lines, cut with an ellipsis, cached and painted, above all for
 * right-to-left scripts. The tests of the line breakers pass in a measuring function of fixed
 * width per character, so every break can be worked out by hand and no font is needed. The later
 * tests draw with a real font in a harness and compare response sizes, painted vertices and the
 * published label. Hebrew and Arabic strings are written as escapes, which keeps their stored
 * order visible whatever an editor does with them.
 */
#include <gtest/gtest.h>

#include "folium/ui/look/widgets_wrapped.hpp"
#include "ui_harness.hpp"

namespace folium_ui {
namespace {

using bidi::Line;

// Three bytes of UTF-8 but one character, so it takes 10 points in the measure below.
const std::string kEllipsis = "\xE2\x80\xA6";

// Every character 10 points wide: wrapping decisions become exact.
float ten_per_char(std::string_view s) {
  float n = 0;
  // Bytes of the form 10xxxxxx continue a character and add nothing. A Hebrew letter such as D7 90
  // counts once, through its first byte, and so does a stray FF.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 10 : 0;
  return n;
}

std::size_t chars(std::string_view s) { return static_cast<std::size_t>(ten_per_char(s) / 10); }

TEST(WrappedLines, RightToLeftSentenceWrapsAtSpacesInDisplayOrder) {
  // "שלום עולם יפה": three Hebrew words of 4, 4 and 3 letters.
  const std::string text = "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d9\u05e4\u05d4";
  // Two words and their space take 4 + 1 + 4 = 9 characters, 90 points of the 95. The third word
  // would bring it to 130, so it starts the second line.
  auto lines = bidi::wrapped_lines(text, ten_per_char, 95, false);
  ASSERT_EQ(lines.size(), 2u);
  for (const Line& l : lines) EXPECT_TRUE(l.right_to_left);
  // The first line holds two words and the space; in display order the first word is at
  // the right (each word's letters stay in logical order for the shaper).
  EXPECT_EQ(lines[0].text, "\u05e2\u05d5\u05dc\u05dd \u05e9\u05dc\u05d5\u05dd");
  EXPECT_EQ(lines[1].text, "\u05d9\u05e4\u05d4");
}

TEST(WrappedLines, ParagraphDirectionFollowsTheFirstStrongCharacter) {
  auto lines =
      bidi::wrapped_lines("Hello \u0645\u0631\u062d\u0628\u0627", ten_per_char, 1000, false);
  ASSERT_EQ(lines.size(), 1u);
  // Both strings hold the same two words in a different order, and the width of 1000 rules out
  // wrapping, so only the first word can decide the direction.
  EXPECT_FALSE(lines[0].right_to_left);
  EXPECT_TRUE(
      bidi::wrapped_lines("\u0645\u0631\u062d\u0628\u0627 Hello", ten_per_char, 1000, false)[0]
          .right_to_left);
}

TEST(WrappedLines, LineBreaksMakeParagraphs) {
  const std::string a = "\u05d0\u05d1", b = "\u05d2\u05d3";
  auto crlf = bidi::wrapped_lines(a + "\r\n" + b, ten_per_char, 1000, false);
  // A carriage return and line feed together make one break. Counted separately they would give
  // three lines, as the double line feed below does.
  ASSERT_EQ(crlf.size(), 2u);
  EXPECT_EQ(crlf[0].text, a);
  EXPECT_EQ(crlf[1].text, b);
  auto blank = bidi::wrapped_lines(a + "\n\n" + b, ten_per_char, 1000, false);
  ASSERT_EQ(blank.size(), 3u);
  EXPECT_EQ(blank[1].text, "");
}

TEST(WrappedLines, LongWordSplitsIntoPiecesThatFitDownToOneCharacter) {
  const std::string word = "\u05d0\u05d1\u05d2\u05d3\u05d4\u05d5\u05d6";  // 7 letters
  auto pieces = bidi::wrapped_lines(word, ten_per_char, 30, false);
  // At 30 points the 7 letters split 3, 3 and 1.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(chars(pieces[0].text), 3u);
  EXPECT_EQ(chars(pieces[2].text), 1u);
  auto single = bidi::wrapped_lines(word, ten_per_char, 4, false);  // narrower than one character
  // A line takes at least one character even when that is too wide; otherwise the wrap could make
  // no progress.
  ASSERT_EQ(single.size(), 7u);
  for (const Line& l : single) EXPECT_EQ(chars(l.text), 1u);
}

TEST(WrappedLines, TruncateKeepsOneLineWithTheEllipsisOnTheReadingEnd) {
  const std::string rtl = "\u05d0\u05d1\u05d2 \u05d3\u05d4\u05d5 \u05d6\u05d7\u05d8";
  auto r = bidi::wrapped_lines(rtl, ten_per_char, 50, true);
  ASSERT_EQ(r.size(), 1u);
  // In display order a right-to-left line ends at its left, so the ellipsis is the first thing in
  // the string.
  EXPECT_TRUE(r[0].text.starts_with(kEllipsis));
  auto l = bidi::wrapped_lines("abc def ghi", ten_per_char, 50, true);
  ASSERT_EQ(l.size(), 1u);
  // Room for five characters: "abc", the space and the ellipsis would just fit, but no space is
  // kept before the ellipsis.
  EXPECT_EQ(l[0].text, "abc" + kEllipsis);
  // More than 1024 characters fitting on one line are cut too.
  std::string long_word(1500, 'a');
  // The width is no limit here, so the cut comes from the character count alone, and the ellipsis
  // is added beyond the 1024.
  auto cut = bidi::wrapped_lines(long_word, ten_per_char, 1e9f, true);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].text, std::string(1024, 'a') + kEllipsis);
  auto fits = bidi::wrapped_lines("abc", ten_per_char, 50, true);
  EXPECT_EQ(fits[0].text, "abc");
}

TEST(WrappedLines, MalformedAndEmptyInputNeverBreaksTheWrap) {
  // Bytes that never occur in UTF-8, a first byte with nothing after it, a lone carriage return
  // and leading line breaks.
  for (const std::string& text :
       {std::string(""), std::string("\xff\xfe \u05d0\u05d1"), std::string("\u05d0\xc3"),
        std::string("\u05d0\r"), std::string("\r\n\r\n\u05d0")}) {
    for (bool truncate : {false, true}) {
      auto lines = bidi::wrapped_lines(text, ten_per_char, 15, truncate);
      // Only empty text may give no lines; anything else must give at least one, even when cut.
      EXPECT_FALSE(lines.empty() && !text.empty());
      if (truncate) {
        EXPECT_LE(lines.size(), 1u);
      }
    }
  }
}

TEST(WordLines, BreaksPlainTextAtSpacesLineBreaksAndInsideTooLongWords) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    float width;
    Lines want;
  };
  // The limit is inclusive: "abc def" is exactly 70 and stays whole. A line break at the end opens
  // one more, empty line, and at width 30 "gh ij" would need 50, so "ij" moves down.
  const Case cases[] = {
      {"", 50, {""}},
      {"   ", 50, {""}},
      {"abc def ghi", 70, {"abc def", "ghi"}},
      {"abc def", 70, {"abc def"}},
      // A space at the end takes no room: the words still share the line.
      {"abc def ", 70, {"abc def"}},
      {"abc  def", 80, {"abc  def"}},
      {"a\n\nb", 50, {"a", "", "b"}},
      {"abc\n", 50, {"abc", ""}},
      {"abcdefgh ij", 30, {"abc", "def", "gh", "ij"}},
      // Narrower than one character: one character a line, multi-byte ones whole.
      {"\u00e9\u00e9x", 4, {"\u00e9", "\u00e9", "x"}},
      {"\xff\xfe", 4, {"\xff", "\xfe"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(widgets::word_lines(c.text, c.width, ten_per_char), c.want) << c.text;
  }
}

TEST(WrapCache, EmptiesAtThe257thKeyAndNeverSharesLinesBetweenTexts) {
  widgets::WrapCache cache;
  theme::FontId font{"proportional", 13};
  // Each number makes a different text and so a key of its own, filling the cache to its limit
  // without emptying it.
  for (int i = 0; i < 256; ++i)
    cache.lines("\u05d0 " + std::to_string(i), font, 100, 1, false, ten_per_char);
  EXPECT_EQ(cache.entries.size(), 256u);
  cache.lines("\u05d0 x", font, 100, 1, false, ten_per_char);
  // The whole cache is dropped rather than one old entry, and the new text is then stored, which
  // leaves one.
  EXPECT_EQ(cache.entries.size(), 1u);

  // A hit returns the same shared lines; a changed width is another key.
  auto a = cache.lines("\u05d0 x", font, 100, 1, false, ten_per_char);
  // Compares what lines returned, not the characters: wrapping again would give equal text in
  // another object and fail here.
  EXPECT_EQ(a, cache.lines("\u05d0 x", font, 100, 1, false, ten_per_char));
  EXPECT_NE(a, cache.lines("\u05d0 x", font, 101, 1, false, ten_per_char));

  // Another text stored under this text's key (as a hash collision would) is not served.
  const std::string text = "\u05d1\u05d2";
  auto k = widgets::WrapCache::key(text, font, 100, 1, false);
  // Plants an entry whose stored text differs from the one its key was made for. To pass, lines
  // has to compare the text as well as the key and wrap again.
  cache.entries[k] = {
      "other", font,
      100,     1,
      false,   std::make_shared<const std::vector<Line>>(std::vector<Line>{{"wrong", true}})};
  auto got = cache.lines(text, font, 100, 1, false, ten_per_char);
  ASSERT_EQ(got->size(), 1u);
  EXPECT_EQ((*got)[0].text, text);
  // −0 and +0, and every NaN, make one key.
  EXPECT_EQ(widgets::WrapCache::key("t", font, 0.0f, 1, false),
            widgets::WrapCache::key("t", font, -0.0f, 1, false));
}

TEST(WrappedText, RightToLeftLinesAreRightAlignedAndTheLabelPublished) {
  Harness h;
  const std::string text =
      "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d9\u05e4\u05d4 \u05de\u05d0\u05d3";
  const theme::FontId font{"proportional", 13};
  const theme::Color ink{10, 20, 30, 255};
  loom_ui::gui::Response resp;
  testing::Painted painted;
  testing::settle(h, 1, [&](loom_ui::gui::Ui& root) {
    // The child runs from x 100 to 130, so the text has 30 points, too few for the sentence.
    loom_ui::gui::Ui ui = root.child("narrow", {100, 50, 130, 400});
    painted = testing::painted_by(ui, [&] {
      resp = widgets::wrapped_text(ui, {100, 50}, text, font, ink, false);
    });
  });
  // The response takes the full width on offer, not the width of the longest line; right alignment
  // needs that edge.
  EXPECT_FLOAT_EQ(resp.rect.width(), 30);
  EXPECT_GT(resp.rect.height(), 3 * 13);  // wrapped to several lines
  auto ink_bounds = painted.bounds_of(ink);
  // The slack allows for the blank margin a glyph carries beside its ink.
  EXPECT_NEAR(ink_bounds.x1, 130, 2.5);
  EXPECT_GT(ink_bounds.x0, 100.5f);
  // The label holds the text as it was passed in, not the reordered lines, so it can be found by
  // the original string.
  auto node = h.ctx().registry().find(loom_ui::gui::Role::Label, text);
  ASSERT_TRUE(node.has_value());
  // Truncated: one line.
  testing::settle(h, 2, [&](loom_ui::gui::Ui& root) {
    loom_ui::gui::Ui ui = root.child("narrow", {100, 50, 160, 400});
    resp = widgets::wrapped_text(ui, {100, 50}, text, font, ink, true);
  });
  EXPECT_LT(resp.rect.height(), 2 * 13);
}

TEST(PaintLeft, CutsToTheWidthWithinTheLimits) {
  Harness h;
  const theme::FontId font{"proportional", 13};
  testing::settle(h, 1, [&](loom_ui::gui::Ui& ui) {
    auto& ctx = ui.ctx();
    EXPECT_EQ(widgets::text_width(ctx, "", font), 0);
    // With a line break inside, the result is at least the width of the longer line; the 0.01
    // absorbs rounding.
    EXPECT_GT(widgets::text_width(ctx, "ab\nabcdef", font),
              widgets::text_width(ctx, "abcdef", font) - 0.01f);
    // An infinite width counts as unusable, like zero, negative and NaN; a caller that wants no
    // limit passes a large finite number, as below.
    for (float w : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()})
      EXPECT_EQ(widgets::left_text(ctx, "text", font, w), "") << w;
    std::string two_hundred(200, 'i');
    std::string shown = widgets::left_text(ctx, two_hundred, font, 1e6f);
    // Here the ellipsis counts towards the limit: 159 letters and the ellipsis make 160
    // characters.
    EXPECT_EQ(shown, std::string(159, 'i') + kEllipsis);
    EXPECT_EQ(widgets::left_text(ctx, "short", font, 1e6f), "short");
    std::string narrow = widgets::left_text(ctx, "a long line of text", font, 40);
    EXPECT_TRUE(narrow.ends_with(kEllipsis));
    EXPECT_LE(widgets::text_width(ctx, narrow, font), 40);
    // Not even the ellipsis fits in half a point, so nothing is shown, unlike elide, which keeps
    // it.
    EXPECT_EQ(widgets::left_text(ctx, "wide", font, 0.5f), "");
    auto none = testing::painted_by(ui, [&] {
      widgets::paint_left(ui, {10, 10}, "text", font, {1, 2, 3, 255}, 0);
    });
    EXPECT_TRUE(none.vertices.empty());
    auto some = testing::painted_by(ui, [&] {
      widgets::paint_left(ui, {10, 10}, "text", font, {1, 2, 3, 255}, 100);
    });
    EXPECT_TRUE(some.has({1, 2, 3, 255}));
  });
}

TEST(PaintText, RightToLeftWordsAreDrawnFromTheRight) {
  Harness h;
  const theme::FontId font{"proportional", 13};
  const theme::Color ink{10, 20, 30, 255};
  const std::string logical = "\u05e9\u05dc\u05d5\u05dd";  // "שלום" as display order hands it over
  const std::string mirrored = "\u05dd\u05d5\u05dc\u05e9";  // its glyphs from left to right
  testing::Painted drawn, expected, unreversed;
  testing::settle(h, 1, [&](loom_ui::gui::Ui& ui) {
    drawn = testing::painted_by(ui, [&] { theme::paint_text(ui, {10, 10}, font, ink, logical); });
    ImFont* f = theme::interface_fonts(ui.ctx()).font(font);
    // A failure here leaves only the lambda; expected then stays empty and the comparison below
    // fails too.
    ASSERT_NE(f, nullptr);
    // The reference: AddText places the glyphs from left to right in the order of the string, with
    // no reordering.
    auto add = [&](const std::string& s) {
      return testing::painted_by(ui, [&] {
        ui.painter().draw_list()->AddText(f, font.size, {10, 10}, loom_ui::gui::to_straight(ink),
                                          s.data(), s.data() + s.size());
      });
    };
    expected = add(mirrored);
    unreversed = add(logical);
  });
  auto same = [](const testing::Painted& a, const testing::Painted& b) {
    if (a.vertices.size() != b.vertices.size()) return false;
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
      const ImDrawVert &x = a.vertices[i], &y = b.vertices[i];
      // Exact comparison is right because both drawings use the same font, size, origin and
      // colour.
      if (x.pos.x != y.pos.x || x.pos.y != y.pos.y || x.uv.x != y.uv.x || x.uv.y != y.uv.y ||
          x.col != y.col)
        return false;
    }
    return true;
  };
  // Two empty paintings would count as the same, so the text must have drawn something first.
  ASSERT_FALSE(drawn.vertices.empty());
  EXPECT_TRUE(same(drawn, expected));
  // Shows that the order of the letters changes the vertices; without this the match above would
  // prove nothing about direction.
  EXPECT_FALSE(same(drawn, unreversed));
}

}  // namespace
}  // namespace folium_ui
