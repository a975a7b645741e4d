// The overlay an applied mark leaves on the page, and the overlay text of chosen codes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "folium/fonts/win_ansi.hpp"
#include "folium/redact/overlay.hpp"
#include "folium/testing/text_count.hpp"

namespace {

using folium_redact::Mark;
using folium_redact::MarkFont;
using folium_redact::Rect;

// Sets one rectangle, a black fill and the text, and leaves the font, size, alignment and text
// colour at their defaults. Tests that expect Helvetica, red text or a fitted size rely on those
// defaults.
Mark filled(Rect r, std::string text) {
  Mark m;
  m.rects = {r};
  m.fill = std::array<double, 3>{0, 0, 0};
  m.text = std::move(text);
  return m;
}

// Views the single mark as a span of one without copying it; the mark has to live for the length
// of the call.
std::string overlay(const Mark& m) { return folium_redact::overlay_content(std::span(&m, 1)); }

// The size of the first Tf, or nothing when no text is drawn.
std::optional<double> size_of(const std::string& ops) {
  // The spaces in the pattern matter: the match starts at the blank after the number, so searching
  // back from just before it finds the blank in front. In "/FLHelv 10 Tf " this leaves "10".
  const auto tf = ops.find(" Tf ");
  if (tf == std::string::npos) return std::nullopt;
  const auto start = ops.rfind(' ', tf - 1) + 1;
  return std::stod(ops.substr(start, tf - start));
}

TEST(Overlay, MarkWithoutFillDrawsNothingEvenWithText) {
  Mark m = filled({0, 0, 100, 20}, "(b)(6)");
  m.fill.reset();
  EXPECT_EQ(overlay(m), "");
  // The reverse case: a fill without text is still drawn.
  EXPECT_NE(overlay(filled({0, 0, 100, 20}, "")), "");
}

TEST(Overlay, FillIsTheRectanglesThenTheText) {
  Mark m = filled({10, 20, 50, 30}, "");
  m.fill = std::array<double, 3>{1, 0.5, 0};
  m.rects.push_back({1.23456, -0.0001, 2, 3});
  // Rectangles are written as x, y, width and height with up to three decimals. The second has
  // width 2 - 1.23456 = 0.76544, written 0.765, and height 3.0001, written 3. The tiny negative y
  // rounds to -0, and the sign stays.
  EXPECT_EQ(overlay(m), "q 1 0.5 0 rg\n10 20 40 10 re f\n1.235 -0 0.765 3 re f\nQ\n");
}

TEST(Overlay, FittedSizeShrinksInProportionAndVanishesUnderTwoPoints) {
  const std::string six = "Redact";
  // "Redact" is about 22.18 wide at size 7. A box 40 wide leaves 38 after a margin of 1 on each
  // side, so size 7 fits. A box 20 wide leaves 18, giving 7 * 18 / 22.18, about 5.68. A box 5 wide
  // leaves 3, giving about 0.95, which is under two points, so no text is drawn.
  const double at7 = folium_fonts::standard_text_width("Helvetica", six, 7);
  struct Row {
    double w;
    std::optional<double> size;
  } rows[] = {
      {40, at7 > 38 ? 7 * 38 / at7 : 7.0},
      {20, 7 * 18 / at7},
      {12, 7 * 10 / at7},
      {5, std::nullopt},
  };
  for (const Row& row : rows) {
    const std::string ops = overlay(filled({0, 0, row.w, 10}, six));
    // The fill has to be there even when the text is too small to draw.
    EXPECT_NE(ops.find(" re f\n"), std::string::npos) << row.w;
    const auto size = size_of(ops);
    ASSERT_EQ(size.has_value(), row.size.has_value()) << row.w << ": " << ops;
    if (size) {
      // Sizes are written with three decimals, which can move them by up to 0.0005.
      EXPECT_NEAR(*size, *row.size, 0.0006) << row.w;
    }
  }
}

TEST(Overlay, RepeatedTextFillsRowsOfTheRectangle) {
  // The line count rounds down, so 30 holds two lines of size 10 and 36 holds three, but a box as
  // low as 10 still gets one.
  struct Row {
    double h;
    std::size_t lines;
  } rows[] = {{30, 2}, {10, 1}, {36, 3}};
  for (const Row& row : rows) {
    Mark m = filled({0, 0, 100, row.h}, "ab");
    m.font_size = 10;
    m.repeat = true;
    const std::string ops = overlay(m);
    EXPECT_EQ(folium_testing::occurrences(ops, " Tm "), row.lines) << row.h;
    // Each line holds as many copies of the text as fit across.
    const double unit = folium_fonts::standard_text_width("Helvetica", "ab ", 10);
    // The unit includes the space between copies: "ab " is 13.9 wide at size 10, so 98 / 13.9
    // gives 7 copies a line, and 14 in the box 30 high. The 98 is the width less a margin of 1 on
    // each side.
    const auto columns = static_cast<std::size_t>(98 / unit);
    EXPECT_EQ(folium_testing::occurrences(ops, "ab"), columns * row.lines) << row.h;
  }
}

TEST(Overlay, BaselineAndAlignment) {
  const double lw = folium_fonts::standard_text_width("Helvetica", "ab", 10);
  // Writes a number as the overlay does, with three decimals and then no trailing zeros or bare
  // point: 11.000 becomes 11, and 54.440 becomes 54.44.
  const auto num = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  };
  // "ab" is 11.12 wide at size 10. Left starts 1 inside the edge at 11, centred starts at 10 +
  // 88.88 / 2 = 54.44, and right starts at 110 - 1 - 11.12 = 97.88.
  struct Row {
    std::uint8_t align;
    double x;
  } rows[] = {{0, 11}, {1, 10 + (100 - lw) / 2}, {2, 110 - 1 - lw}};
  for (const Row& row : rows) {
    Mark m = filled({10, 100, 110, 130}, "ab");
    m.font_size = 10;
    m.align = row.align;
    const std::string ops = overlay(m);
    // The baseline is the same for each alignment: 111.5 is 3.5 below the rectangle's middle at
    // 115.
    EXPECT_NE(ops.find("1 0 0 1 " + num(row.x) + " 111.5 Tm (ab) Tj "), std::string::npos)
        << int(row.align) << ": " << ops;
    // The text is clipped to the rectangle, here 100 wide and 30 high, before it is drawn.
    EXPECT_NE(ops.find("q 10 100 100 30 re W n BT 1 0 0 rg /FLHelv 10 Tf "), std::string::npos);
    EXPECT_NE(ops.find("ET Q\n"), std::string::npos);
  }
}

TEST(Overlay, FontsMeasureAndNameTheirResource) {
  // Courier's characters are all 600 thousandths wide, so five at size 10 make 5 * 0.6 * 10 = 30.
  EXPECT_DOUBLE_EQ(folium_redact::overlay_width(MarkFont::Courier, "abcde", 10), 30);
  EXPECT_DOUBLE_EQ(folium_redact::overlay_width(MarkFont::Times, "Hello", 10),
                   22.22);  // Times-Roman's H 722, e 444, l 278, o 500
  struct Row {
    MarkFont font;
    const char* resource;
  } rows[] = {{MarkFont::Helvetica, "/FLHelv "},
              {MarkFont::Times, "/FLTimes "},
              {MarkFont::Courier, "/FLCour "}};
  for (const Row& row : rows) {
    Mark m = filled({0, 0, 100, 20}, "x");
    m.font = row.font;
    EXPECT_NE(overlay(m).find(row.resource), std::string::npos) << row.resource;
  }
}

TEST(Overlay, TextColourIsClampedAndLineBreaksDrawQuestionMarks) {
  Mark m = filled({0, 0, 100, 20}, "a\nb\tc");
  // Components are held to 0..1, so 2 is written as 1 and -1 as 0.
  m.text_color = {2, -1, 0.5};
  const std::string ops = overlay(m);
  EXPECT_NE(ops.find("BT 1 0 0.5 rg"), std::string::npos) << ops;
  // A tab becomes a space, while a newline becomes a question mark.
  EXPECT_NE(ops.find("(a?b c) Tj"), std::string::npos) << ops;
}

TEST(CodeSets, BuiltInSetsInOrder) {
  const auto& sets = folium_redact::codes::CODE_SETS;
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].id, "foia");
  EXPECT_EQ(sets[0].name, "U.S. FOIA");
  // The sizes and end entries pin the order as well as the content, because the overlay text lists
  // codes in the set's order.
  EXPECT_EQ(sets[0].codes.size(), 16u);
  EXPECT_EQ(sets[0].codes.front(), "(b)(1)(A)");
  EXPECT_EQ(sets[0].codes.back(), "(b)(9)");
  EXPECT_EQ(sets[1].id, "privacy-act");
  EXPECT_EQ(sets[1].name, "U.S. Privacy Act");
  EXPECT_EQ(sets[1].codes.size(), 10u);
  EXPECT_EQ(sets[1].codes.front(), "(d)(5)");
  EXPECT_EQ(sets[1].codes.back(), "(k)(7)");
}

TEST(CodeSets, OverlayTextOfChosenCodes) {
  const auto& foia = folium_redact::codes::CODE_SETS[0];
  // With no codes in the set, whatever is chosen counts as free text.
  const folium_redact::codes::CodeSet empty{"none", "None", {}};
  // Chosen codes are joined in the set's order and without repeats, so choosing (b)(6) before
  // (b)(1)(A) still prints (b)(1)(A) first. One chosen text the set does not hold replaces the
  // codes entirely, and of several such texts the first is used.
  struct Row {
    const folium_redact::codes::CodeSet* set;
    std::vector<std::string> chosen;
    std::string text;
  } rows[] = {
      {&foia, {}, ""},
      {&foia, {"(b)(6)", "(b)(1)(A)"}, "(b)(1)(A), (b)(6)"},
      {&foia, {"(b)(6)", "(b)(6)"}, "(b)(6)"},
      {&foia, {"(b)(6)", "mine", "other"}, "mine"},
      {&empty, {"first", "second"}, "first"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.set->overlay(row.chosen), row.text);
}

}  // namespace
