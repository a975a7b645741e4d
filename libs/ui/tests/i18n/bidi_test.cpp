#include <gtest/gtest.h>

#include <string>

#include "folium/ui/i18n/bidi.hpp"

namespace {

using namespace folium_ui::bidi;

TEST(Bidi, TextWithoutRightToLeftIsNotCopied) {
  const std::string_view text = "abc (def) ⌘S";
  const auto shown = visual(text);
  EXPECT_TRUE(shown.borrowed());
  EXPECT_EQ(shown.view().data(), text.data());
  const auto automatic = visual_auto("  two\r\nlines  ");
  EXPECT_TRUE(automatic.borrowed());
  EXPECT_EQ(automatic.view(), "  two\r\nlines  ");
  EXPECT_EQ(catalog_value("Open {name}:"), "Open {name}:");
}

TEST(Bidi, RightToLeftDetection) {
  EXPECT_TRUE(is_rtl(0x05d0));
  EXPECT_TRUE(is_rtl(0x0627));
  EXPECT_TRUE(is_rtl(0xfefc));
  EXPECT_FALSE(is_rtl(0xfefd));
  EXPECT_TRUE(is_rtl(0x10800));
  EXPECT_FALSE(is_rtl('a'));
  EXPECT_FALSE(has_rtl("plain \xff bytes"));
  EXPECT_TRUE(has_rtl("x שלום"));
}

TEST(Bidi, ReordersRunsMirrorsAndDropsMarks) {
  // A right-to-left run holding "(" shows the mirrored ")" in its place.
  EXPECT_EQ(visual("א(ב").view(), "ב)א");
  // Right-to-left words inside left-to-right text keep logical order (for shaping),
  // and parentheses around them keep facing the right way.
  EXPECT_EQ(visual("abc (אבג) def").view(), "abc (אבג) def");
  // Two right-to-left words swap places; each stays in logical order.
  EXPECT_EQ(visual("שלום עולם").view(), "עולם שלום");
  // A right-to-left mark is not shown.
  const auto marked = visual("a\u200fב c");
  EXPECT_EQ(marked.view().find("\u200f"), std::string_view::npos);
  EXPECT_EQ(marked.view(), "aב c");
  // Numbers inside right-to-left text keep their digit order.
  EXPECT_EQ(visual("صفحة 12 من 30").view(), "30 من 12 صفحة");
}

TEST(Bidi, CatalogueValuesKeepPlaceholdersShortcutsAndColons) {
  EXPECT_EQ(catalog_value("افتح {name}"), "{name} افتح");
  EXPECT_EQ(catalog_value("{n} صفحات"), "صفحات {n}");
  EXPECT_EQ(catalog_value("احفظ (⌘⇧S)"), "(⌘⇧S) احفظ");
  EXPECT_EQ(catalog_value("احفظ ⌘⇧S"), "⌘⇧S احفظ");
  // Up to three words: the colon stays at the right end.
  EXPECT_EQ(catalog_value("اسم الملف:"), "الملف اسم:");
  // Four words: the algorithm places the colon (at the left, the paragraph's end).
  EXPECT_EQ(catalog_value("هذا هو اسم الملف:"), ":الملف اسم هو هذا");
  // Each line on its own; surrounding white space kept in place.
  EXPECT_EQ(catalog_value("أ ب\nج د"), "ب أ\nد ج");
  EXPECT_EQ(catalog_value("  أ ب\r\nج  "), "  ب أ\nج  ");
  // Text that already holds the private-use characters is left unprotected.
  EXPECT_EQ(catalog_value("أ \ue000"), "\ue000 أ");
}

TEST(Bidi, ProtectsAtMostSixtyFourSpans) {
  // A placeholder holding two numbers is reordered by the algorithm unless protected.
  std::string value = "ب";
  for (int i = 0; i < 64; ++i) value += " {x} ب";
  value += " {1 2} ب";
  const auto shown = catalog_value(value);
  auto count = [&](std::string_view part) {
    std::size_t n = 0;
    for (auto at = shown.find(part); at != std::string::npos; at = shown.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("{x}"), 64u);
  EXPECT_EQ(count("{1 2}"), 0u);  // the 65th span is left to the algorithm
  EXPECT_EQ(count("{2 1}"), 1u);
  EXPECT_EQ(shown.find("\ue000"), std::string::npos);
}

TEST(Bidi, VisualAutoGivesEachParagraphItsDirection) {
  const auto shown = visual_auto("  שלום עולם  \nhello world\r\nabc\n\n");
  EXPECT_FALSE(shown.borrowed());
  EXPECT_EQ(shown.view(), "עולם שלום\nhello world\nabc\n");
  EXPECT_EQ(visual_auto("אב\r\n\r\ncd").view(), "אב\n\ncd");
}

TEST(Bidi, WordsAreRunsWithoutWhiteSpace) {
  using R = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(words("  ab c\u00a0d  ", 0, 12), (R{{2, 4}, {5, 6}, {8, 9}}));
  EXPECT_EQ(words("ab cd", 1, 4), (R{{1, 2}, {3, 4}}));
  EXPECT_EQ(words("   ", 0, 3), R{});
}

TEST(Bidi, PushLineReordersOneLineOfAParagraph) {
  const std::string text = "אב גד הו";
  const Analysis analysis(text, Direction::Rtl);
  ASSERT_EQ(analysis.paragraphs().size(), 1u);
  std::string out;
  const auto& p = analysis.paragraphs()[0];
  push_line(out, analysis, p, 0, 9);  // "אב גד"
  EXPECT_EQ(out, "גד אב");
  out.clear();
  push_line(out, analysis, p, 10, text.size());
  EXPECT_EQ(out, "הו");
}

TEST(Bidi, MalformedBytesDoNotStopTheReordering) {
  const std::string text =
      "א\xff\xfe"
      "ב";
  const auto shown = visual(text);
  EXPECT_FALSE(shown.borrowed());
  EXPECT_NE(shown.view().find("א"), std::string_view::npos);
  EXPECT_NE(shown.view().find("ב"), std::string_view::npos);
}

TEST(Bidi, GlyphOrderLaysRightToLeftWordsDownFromTheRight) {
  const std::string_view latin = "abc (def)";
  EXPECT_EQ(glyph_order(latin).view().data(), latin.data());
  // Display order keeps each word logical; an unshaping renderer needs it reversed, and
  // the whole sentence then reads right to left: the mirror image of its logical order.
  EXPECT_EQ(glyph_order(visual("שלום עולם")).view(), "םלוע םולש");
  EXPECT_EQ(glyph_order("abc שלום (1)").view(), "abc םולש (1)");
  // A joiner stays inside its word; malformed bytes pass through.
  EXPECT_EQ(glyph_order("\u0628\u200d\u062a x\xff").view(), "\uFE96\u200d\uFE91 x\xff");
}

TEST(Bidi, GlyphOrderJoinsArabicLetters) {
  // بيت: initial beh, medial yeh, final teh, laid down from the right.
  EXPECT_EQ(glyph_order("\u0628\u064a\u062a").view(), "\uFE96\uFEF4\uFE91");
  // سلام: lam and alef make one ligature, and meem after alef stands alone.
  EXPECT_EQ(glyph_order("\u0633\u0644\u0627\u0645").view(), "\uFEE1\uFEFC\uFEB3");
  // A letter alone, Hebrew and digits keep their characters.
  EXPECT_EQ(glyph_order("\u0628 1").view(), "\uFE8F 1");
  EXPECT_EQ(glyph_order("\u05e9\u05dc").view(), "\u05dc\u05e9");
}

}  // namespace
