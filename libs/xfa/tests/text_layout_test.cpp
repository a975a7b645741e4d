// Text layout in the standard-font metrics: the family of a typeface, word breaking, line
// heights, alignment, indents and the characters a line never shows as themselves.

#include "folium/xfa/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/fonts/win_ansi.hpp"

namespace {

using folium_xfa::model::HAlign;
using folium_xfa::model::Paragraph;
using folium_xfa::model::Rect;
using XRun = folium_xfa::model::Run;
using folium_xfa::model::VAlign;
using folium_xfa::text::Family;
using folium_xfa::text::layout;
using folium_xfa::text::measure_height;
using folium_xfa::text::ParaSettings;
using folium_xfa::text::plain;
using folium_xfa::text::Span;
using folium_xfa::text::TextStyle;

const folium_xfa::text::Resolver kNone = [](std::string_view) { return std::string(); };

TextStyle courier(double size = 10) { return TextStyle{size, {}, Family::Courier, false, false, false}; }
TextStyle helvetica(double size = 10) { return TextStyle{size, {}, Family::Helvetica, false, false, false}; }

XRun run(std::string text) { return XRun{std::move(text), std::nullopt, {}, {}, {}, {}}; }

std::vector<std::string> texts(const std::vector<Span>& spans) {
  std::vector<std::string> out;
  for (const auto& s : spans) out.push_back(s.text);
  return out;
}

TEST(XfaTextLayout, FamilyOfTypefaces) {
  const std::vector<std::pair<std::string, Family>> rows = {
      {"Courier New", Family::Courier},        {"Lucida Sans Typewriter Mono", Family::Courier},
      {"Times New Roman", Family::Times},      {"Georgia", Family::Times},
      {"Minion Pro", Family::Times},           {"Noto Serif", Family::Times},
      {"GARAMOND", Family::Times},             {"Arial", Family::Helvetica},
      {"Myriad Pro", Family::Helvetica},       {"Noto Sans Serif", Family::Helvetica},
      {"Lucida Console", Family::Courier},     {"Consolas", Family::Courier},
      {"Palatino Linotype", Family::Times},    {"Book Antiqua", Family::Times},
      {"Cambria", Family::Times},              {"Century Schoolbook", Family::Times},
      {"", Family::Helvetica},
  };
  for (const auto& [name, want] : rows) EXPECT_EQ(Family::of(name), want) << name;
}

TEST(XfaTextLayout, WidthsByFamily) {
  EXPECT_DOUBLE_EQ(folium_xfa::text::width("abcde", courier()), 30);
  EXPECT_DOUBLE_EQ(folium_xfa::text::width("\xC3\xA9t\xC3\xA9", courier()), 18);  // characters, not bytes
  // Each style measures in its own standard font.
  EXPECT_NEAR(folium_xfa::text::width("Name", helvetica()), 26.67, 1e-9);
  TextStyle bold = helvetica();
  bold.bold = true;
  EXPECT_NEAR(folium_xfa::text::width("Name", bold), 27.23, 1e-9);
  TextStyle times = helvetica();
  times.family = Family::Times;
  EXPECT_NEAR(folium_xfa::text::width("Name", times), 23.88, 1e-9);
  times.bold = true;
  EXPECT_NEAR(folium_xfa::text::width("Name", times), 24.99, 1e-9);
  times.bold = false;
  times.italic = true;
  EXPECT_NEAR(folium_xfa::text::width("Name", times), 23.33, 1e-9);
}

TEST(XfaTextLayout, PlainSplitsAtEveryLineEnd) {
  struct Row {
    std::string text;
    std::vector<std::string> paragraphs;
  };
  const std::vector<Row> rows = {
      {"A\r\nB", {"A", "B"}},         {"A\n", {"A", ""}},
      {"", {""}},                     {"A\n\nB", {"A", "", "B"}},
      {"A\rB\xE2\x80\xA8" "C", {"A", "B", "C"}}, {"A\xE2\x80\xA9", {"A", ""}},
  };
  for (const auto& r : rows) {
    const auto ps = plain(r.text);
    std::vector<std::string> got;
    for (const auto& p : ps) {
      ASSERT_EQ(p.runs.size(), 1u);
      EXPECT_FALSE(p.align);
      got.push_back(p.runs[0].text);
    }
    EXPECT_EQ(got, r.paragraphs) << r.text;
  }
}

TEST(XfaTextLayout, HeightsOfLinesAndParagraphs) {
  ParaSettings s;
  // 6-point words in a 10-point field: the line keeps the base size.
  Paragraph small;
  XRun r = run("tiny words");
  r.size = 6;
  small.runs.push_back(r);
  EXPECT_DOUBLE_EQ(measure_height({small}, 200, s, courier(), kNone), 11.5);
  // A, two line feeds, B: three lines, the empty middle one as high as the base size.
  EXPECT_DOUBLE_EQ(measure_height(plain("A\n\nB"), 200, s, courier(), kNone), 3 * 11.5);
  // A trailing empty paragraph adds its spacing but no line.
  ParaSettings spaced;
  spaced.space_above = 2;
  spaced.space_below = 3;
  EXPECT_DOUBLE_EQ(measure_height(plain("A\n"), 200, spaced, courier(), kNone), 11.5 + 2 * 5);
  ParaSettings fixed;
  fixed.line_height = 14;
  EXPECT_DOUBLE_EQ(measure_height(plain("A\nB"), 200, fixed, courier(30), kNone), 28);
  EXPECT_DOUBLE_EQ(measure_height({}, 200, s, courier(), kNone), 0);
  // Sizes are clamped to 1..300 in every run.
  Paragraph huge;
  XRun big = run("x");
  big.size = 5000;
  huge.runs.push_back(big);
  EXPECT_DOUBLE_EQ(measure_height({huge}, 2000, s, courier(), kNone), 300 * 1.15);
}

TEST(XfaTextLayout, BreaksWordsAndCutsOverlongOnes) {
  ParaSettings s;
  // Courier 10: every character 6 points; in 40 points "aaa bbb " (48) and "bbb ccc" (42) overflow.
  auto out = layout(plain("aaa bbb ccc"), Rect{0, 0, 40, 0}, s, courier(), kNone);
  EXPECT_EQ(texts(out.spans), (std::vector<std::string>{"aaa ", "bbb ", "ccc"}));
  EXPECT_DOUBLE_EQ(out.height, 3 * 11.5);
  // A word wider than the line is cut between characters.
  auto cut = layout(plain("abcdefgh"), Rect{0, 0, 20, 0}, s, courier(), kNone);
  EXPECT_EQ(texts(cut.spans), (std::vector<std::string>{"abc", "def", "gh"}));
  // Width 1: a character a line.
  auto narrow = layout(plain("xyz"), Rect{0, 0, 0.5, 0}, s, courier(), kNone);
  EXPECT_EQ(texts(narrow.spans), (std::vector<std::string>{"x", "y", "z"}));
  // Two runs that touch stay two words; a bold word between plain ones makes three spans.
  Paragraph mixed;
  mixed.runs = {run("one "), run("two "), run("three")};
  mixed.runs[1].bold = true;
  auto spans = layout({mixed}, Rect{0, 0, 500, 0}, s, helvetica(), kNone).spans;
  EXPECT_EQ(texts(spans), (std::vector<std::string>{"one ", "two ", "three"}));
  Paragraph same;
  same.runs = {run("one "), run("two")};
  EXPECT_EQ(texts(layout({same}, Rect{0, 0, 500, 0}, s, helvetica(), kNone).spans),
            std::vector<std::string>{"one two"});
}

TEST(XfaTextLayout, PlacesLinesByAlignmentIndentAndVerticalAlignment) {
  ParaSettings s;
  s.text_indent = 20;
  auto indented = layout(plain("aaaa bbbb"), Rect{10, 0, 70, 0}, s, courier(), kNone);
  // The first line is 20 narrower (50: "aaaa " is 30, "bbbb" would reach 54) and 20 further right.
  ASSERT_EQ(indented.spans.size(), 2u);
  EXPECT_DOUBLE_EQ(indented.spans[0].x, 30);
  EXPECT_DOUBLE_EQ(indented.spans[1].x, 10);
  s.text_indent = -20;
  EXPECT_DOUBLE_EQ(layout(plain("a"), Rect{10, 0, 70, 0}, s, courier(), kNone).spans[0].x, 10);

  ParaSettings centre;
  centre.h_align = HAlign::Center;
  const auto with_space = layout(plain("Hi "), Rect{0, 0, 100, 0}, centre, courier(), kNone);
  const auto without = layout(plain("Hi"), Rect{0, 0, 100, 0}, centre, courier(), kNone);
  EXPECT_DOUBLE_EQ(with_space.spans[0].x, without.spans[0].x);
  EXPECT_DOUBLE_EQ(without.spans[0].x, 44);
  ParaSettings right;
  right.h_align = HAlign::Right;
  right.margin_right = 10;
  EXPECT_DOUBLE_EQ(layout(plain("Hi"), Rect{0, 0, 100, 0}, right, courier(), kNone).spans[0].x, 78);
  // A paragraph's own alignment wins over the settings.
  auto own = plain("Hi");
  own[0].align = HAlign::Left;
  EXPECT_DOUBLE_EQ(layout(own, Rect{0, 0, 100, 0}, right, courier(), kNone).spans[0].x, 0);

  // Baseline: line top + 11.5 less half of (11.5 - 8) less 0.8.
  ParaSettings bottom;
  bottom.v_align = VAlign::Bottom;
  const auto two = plain("A\nB");  // 23 high
  auto low = layout(two, Rect{0, 100, 50, 100}, bottom, courier(), kNone);
  EXPECT_DOUBLE_EQ(low.spans[0].y, 100 + 77 + 11.5 - 1.75 - 0.8);
  ParaSettings middle;
  middle.v_align = VAlign::Middle;
  EXPECT_DOUBLE_EQ(layout(two, Rect{0, 0, 50, 100}, middle, courier(), kNone).spans[0].y,
                   38.5 + 11.5 - 1.75 - 0.8);
  // Text taller than its box starts at the top whatever the alignment.
  EXPECT_DOUBLE_EQ(layout(two, Rect{0, 0, 50, 5}, bottom, courier(), kNone).spans[0].y,
                   11.5 - 1.75 - 0.8);
  // A box 100 high holding text 20 high: the text's top is 80 below the box's top.
  ParaSettings twenty = bottom;
  twenty.line_height = 20;
  const auto one = layout(plain("A"), Rect{0, 50, 50, 100}, twenty, courier(), kNone);
  EXPECT_DOUBLE_EQ(one.height, 20);
  EXPECT_DOUBLE_EQ(one.spans[0].y, 50 + 80 + 20 - (20 - 8) / 2.0 - 0.8);
  // measure_height always measures from the top.
  EXPECT_DOUBLE_EQ(measure_height(two, 50, bottom, courier(), kNone), 23);
}

TEST(XfaTextLayout, InvisibleMarksAndOddCharacters) {
  ParaSettings s;
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"co\xC2\xAD" "operate", "cooperate"},       // soft hyphen
      {"zero\xE2\x80\x8Bwidth", "zerowidth"},       // zero-width space
      {"a\xE2\x80\x93" "b", "a-b"},                 // en dash
      {"it\xE2\x80\x99s", "it's"},                  // right single quote
      {"\xEF\xBB\xBFmark", "mark"},                 // byte-order mark
  };
  for (const auto& [in, want] : rows) {
    auto out = layout(plain(in), Rect{0, 0, 500, 0}, s, courier(), kNone);
    ASSERT_EQ(out.spans.size(), 1u) << in;
    EXPECT_EQ(out.spans[0].text, want);
  }
  // An embedded field is shown as the resolver gives it, untouched.
  Paragraph p;
  p.runs = {run("Page "), XRun{"", std::string("pn"), {}, {}, {}, {}}};
  auto page = layout({p}, Rect{0, 0, 500, 0}, s, courier(),
                     [](std::string_view name) { return name == "pn" ? std::string("3") : std::string(); });
  EXPECT_EQ(texts(page.spans), std::vector<std::string>{"Page 3"});
}

}  // namespace
