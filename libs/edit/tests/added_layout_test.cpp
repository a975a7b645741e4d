// Breaking the text of added boxes into lines, and the characters and scripts nothing
// can draw.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/edit/added.hpp"
#include "folium/fonts/loom.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace {

using folium_edit::added::TextContent;

// Only the width matters to line breaking, so the callers choose it and the left edge and height
// stay fixed.
TextContent box(std::string text, double width, double size = 12) {
  TextContent t;
  t.text = std::move(text);
  t.rect = {72, 700, 72 + width, 720};
  t.font_size = size;
  return t;
}

// Spaces at a break or at the start of a line are dropped, inner runs are kept, and each line feed
// starts a new line even if nothing follows it. A word is never split, so one that is too wide
// overflows its line.
TEST(AddedLayout, ParagraphsAndWordsBreakIntoLines) {
  struct Case {
    const char* name;
    TextContent content;
    std::vector<std::string> lines;
  };
  // Helvetica gives 2.278 × 12 = 27.336 points for the word. One point more leaves room for
  // "Hello" but not for the space and "world" after it.
  const double hello = folium_fonts::standard_text_width("Helvetica", "Hello", 12);
  const std::vector<Case> cases = {
      {"empty text", box("", 200), {""}},
      {"empty paragraph between two", box("a\n\nb", 200), {"a", "", "b"}},
      {"trailing line feed", box("a\n", 200), {"a", ""}},
      {"carriage return stays", box("a\rb", 200), {"a\rb"}},
      {"fits on one line", box("Hello world", 200), {"Hello world"}},
      {"breaks without the space", box("Hello world", hello + 1), {"Hello", "world"}},
      {"leading spaces dropped, inner kept", box("  a  b", 200), {"a  b"}},
      {"wide word stands alone", box("a Incomprehensibilities b", 20),
       {"a", "Incomprehensibilities", "b"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(folium_edit::added::lines(c.content), c.lines) << c.name;
  for (const auto& line : folium_edit::added::wrapped(box("x\ny", 200)))
    EXPECT_FALSE(line.right_to_left);
}

// Expected widths are sums of advances in thousandths of the size: 722 + 556 + 222 + 222 + 556 =
// 2278, which at size 10 is 22.78 points. Slanting changes no advance, so bold italic equals bold.
TEST(AddedLayout, StandardWidthsFollowTheFamilyAndWeight) {
  TextContent t = box("", 200, 10);
  const double regular = folium_edit::added::standard_width(t, "Hello");
  // The standard fonts' own advances: H 722, e 556, l 222, o 556 in Helvetica.
  EXPECT_NEAR(regular, 22.78, 1e-9);
  t.bold = true;
  EXPECT_NEAR(folium_edit::added::standard_width(t, "Hello"), 24.45, 1e-9);
  t.italic = true;
  EXPECT_NEAR(folium_edit::added::standard_width(t, "Hello"), 24.45, 1e-9);
  // Both styles are cleared before the family changes, since bold advances of the next family
  // would give another sum.
  t.bold = t.italic = false;
  t.family = 1;
  EXPECT_NEAR(folium_edit::added::standard_width(t, "Hello"), 22.22, 1e-9);
  t.family = 2;
  EXPECT_DOUBLE_EQ(folium_edit::added::standard_width(t, "Hello"), 5 * 0.6 * 10);
  // The three characters take five bytes in UTF-8; counting bytes would give 30 points instead of
  // 18.
  EXPECT_DOUBLE_EQ(folium_edit::added::standard_width(t, "\u00e9t\u00e9"), 3 * 0.6 * 10);
  t.bold = true;  // Courier Bold keeps the 600 of every character
  EXPECT_DOUBLE_EQ(folium_edit::added::standard_width(t, "Hello"), 5 * 0.6 * 10);
}

TEST(AddedLayout, RightToLeftParagraphsAreFlagged) {
  // At 400 points each of these short paragraphs fits on one line, so the result has one flag for
  // each paragraph.
  const auto flags = [](const std::string& text) {
    std::vector<bool> out;
    for (const auto& line : folium_edit::added::wrapped(box(text, 400)))
      out.push_back(line.right_to_left);
    return out;
  };
  // Arabic first, then Latin; Hebrew first with an Arabic letter later; Hebrew alone.
  EXPECT_EQ(flags("\u0633\u0644\u0627\u0645 abc\nabc \u0633\u0644\u0627\u0645"),
            (std::vector<bool>{true, false}));
  // Two things are needed together in these cases: a paragraph whose first strong letter is right
  // to left, and an Arabic letter somewhere in it. Hebrew alone meets just the first, and Arabic
  // after Latin just the second.
  EXPECT_EQ(flags("\u05e9\u05dc\u05d5\u05dd \u0633"), std::vector<bool>{true});
  EXPECT_EQ(flags("\u05e9\u05dc\u05d5\u05dd"), std::vector<bool>{false});
  // An isolate's content does not decide the paragraph.
  EXPECT_EQ(flags("\u2067\u0633\u2069 abc"), std::vector<bool>{false});
}

// "First" is not purely by position: with no faces installed, a Thai or Arabic letter is reported
// even when an undrawable Greek letter stands before it. Tab, carriage return and line feed do not
// count as undrawable.
TEST(AddedLayout, FirstUndrawableCharacter) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<char32_t> found;
  };
  // An empty face table stands in for a machine without shaping faces, so Thai and Arabic
  // letters cannot be drawn.
  folium_fonts::loom::install_faces_for_testing({});
  const std::vector<Case> cases = {
      {"plain Western text", "Caf\u00e9 \u20ac5\tok\nnext", std::nullopt},
      {"Greek", "a \u0394 b", U'\u0394'},
      {"left-to-right mark", "a\u200eb", U'\u200e'},
      {"Thai first", "\u0394 \u0e01", U'\u0e01'},
      {"Arabic letter before later Greek", "\u0394 \u0633", U'\u0633'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(folium_edit::added::first_undrawable(box(c.text, 200)), c.found) << c.name;
}

// Code 0 means there is no font and 1 that a glyph is missing. Code 2 means glyphs that are too
// complex, and for Thai the unknown code 9 gives that same text. The second argument appears only
// in the messages that quote it.
TEST(AddedLayout, RefusalsOfThaiAndArabicName) {
  struct Case {
    folium_edit::EditError error;
    std::string message;
  };
  const std::vector<Case> cases = {
      {folium_edit::added::thai_error(0, "x"),
       "Thai text needs a Thai font, which this build doesn't include"},
      {folium_edit::added::thai_error(1, "\u0e01"), "the Thai font can't show \"\u0e01\""},
      {folium_edit::added::thai_error(2, "x"),
       "the Thai glyphs are too complex; use a shorter text box"},
      {folium_edit::added::thai_error(9, "x"),
       "the Thai glyphs are too complex; use a shorter text box"},
      {folium_edit::added::arabic_error(0, "x"),
       "Arabic text needs Folium's Arabic font, which this build doesn't include"},
      {folium_edit::added::arabic_error(1, "\u0633"), "the Arabic font can't show \"\u0633\""},
      {folium_edit::added::arabic_error(2, "\u0633"),
       "the Arabic font's glyphs for \"\u0633\" are too complex"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    // The line above ties c.message to the real message, so searching the expected text is enough
    // to keep this name out of what users read.
    EXPECT_EQ(c.message.find("LOOM"), std::string::npos);
  }
}

}  // namespace
