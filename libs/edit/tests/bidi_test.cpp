// Right-to-left text between the page's visual order and reading order: the cases a page
// really draws (Hebrew and Arabic words, numbers, times, brackets, niqqud), with ICU's own
// reordering as the judge of the forward direction.

#include <gtest/gtest.h>
#include <unicode/ubidi.h>
#include <unicode/ustring.h>

#include <string>
#include <string_view>
#include <vector>

#include "folium/edit/bidi.hpp"

namespace {

namespace bidi = folium_edit::bidi;

// Hebrew letters by name, so that the cases read in the order they are stored.
constexpr std::string_view kAlef = "\u05D0";
constexpr std::string_view kBet = "\u05D1";
constexpr std::string_view kGimel = "\u05D2";
constexpr std::string_view kDalet = "\u05D3";
constexpr std::string_view kShin = "\u05E9";
constexpr std::string_view kLamed = "\u05DC";
constexpr std::string_view kVav = "\u05D5";
constexpr std::string_view kMem = "\u05DD";  // final mem
constexpr std::string_view kQamats = "\u05B8";
constexpr std::string_view kDagesh = "\u05BC";

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const auto part : parts) out += part;
  return out;
}

const std::string kShalom = cat({kShin, kLamed, kVav, kMem});        // reading order
const std::string kShalomVisual = cat({kMem, kVav, kLamed, kShin});  // as a page draws it

// One line as a page stores it and as it is read.
struct OrderCase {
  const char* name;
  std::string visual;
  std::string logical;
};

std::vector<OrderCase> order_cases() {
  return {
      {"latin with digits and brackets", "Total (net): 12.50 [EUR] {x<y}", "Total (net): 12.50 [EUR] {x<y}"},
      {"hebrew word", kShalomVisual, kShalom},
      {"hebrew sentence", cat({kShalomVisual, " ", kBet, kAlef}), cat({kAlef, kBet, " ", kShalom})},
      {"hebrew word then a number", cat({"2024 ", kShalomVisual}), cat({kShalom, " 2024"})},
      {"time inside hebrew", cat({kBet, kAlef, " 12:30 ", kShalomVisual}), cat({kShalom, " 12:30 ", kAlef, kBet})},
      {"decimal inside hebrew", cat({kBet, kAlef, " 3.5 ", kShalomVisual}), cat({kShalom, " 3.5 ", kAlef, kBet})},
      {"hebrew in brackets", cat({"(", kShalomVisual, ")"}), cat({"(", kShalom, ")"})},
      {"niqqud stays after its letter", cat({kBet, kAlef, kQamats, kDagesh}), cat({kAlef, kQamats, kDagesh, kBet})},
      {"latin in a hebrew line", cat({"PDF ", kShalomVisual}), cat({kShalom, " PDF"})},
      {"hebrew in a latin line", cat({"see ", kShalomVisual, " here"}), cat({"see ", kShalom, " here"})},
  };
}

TEST(BidiOrder, VisualLinesComeBackInReadingOrderAndGoBack) {
  for (const auto& c : order_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bidi::to_logical(c.visual), c.logical);
    EXPECT_EQ(bidi::to_visual(c.logical), c.visual);
    // What comes back reads again as the page drew it.
    EXPECT_EQ(bidi::to_visual(bidi::to_logical(c.visual)), c.visual);
  }
}

TEST(BidiOrder, LatinPassesByteForByteAndLosesOnlyFormatCharacters) {
  const std::vector<std::string> latin = {"", "Invoice 42 (copy) [2] {a} <b>", "a\nb 1.5%", "caf\u00E9 \u00AB x \u00BB"};
  for (const auto& text : latin) {
    EXPECT_EQ(bidi::to_logical(text), text);
    EXPECT_EQ(bidi::to_visual(text), text);
  }
  // Every format character goes; the Latin text around them stays as it is.
  const std::string marked =
      "a\u202Ab\u202Bc\u202Cd\u202De\u202Ef\u2066g\u2067h\u2068i\u2069j\u200Ek\u200Fl\u061Cm";
  EXPECT_EQ(bidi::to_visual(marked), "abcdefghijklm");
  // ... and in right-to-left text too: an embedding cannot turn the order around.
  EXPECT_EQ(bidi::to_visual(cat({"\u202D", kShalom, "\u202C"})), kShalomVisual);
}

TEST(BidiOrder, ArabicKeepsItsDigitsLeftToRightAndMirrorsOnlyRightToLeftBrackets) {
  const std::string kitab = "\u0643\u062A\u0627\u0628";  // reading order
  const std::string kitab_visual = "\u0628\u0627\u062A\u0643";
  const std::string digits = "\u0661\u0662\u0663";  // Arabic-Indic 123
  EXPECT_EQ(bidi::to_visual(cat({kitab, " ", digits})), cat({digits, " ", kitab_visual}));
  // The brackets around the Arabic word are mirrored; those around the Latin word are not.
  EXPECT_EQ(bidi::to_visual(cat({kitab, " (", kitab, ")"})), cat({"(", kitab_visual, ") ", kitab_visual}));
  EXPECT_EQ(bidi::to_visual(cat({"(abcde) ", kitab})), cat({"(abcde) ", kitab_visual}));
  // With more Arabic letters than Latin ones the line is right to left, the Latin run kept.
  EXPECT_EQ(bidi::to_visual(cat({"(ab) ", kitab})), cat({kitab_visual, " (ab)"}));
}

TEST(BidiOrder, NeitherCandidateRoundTripsYieldsTheJoinNumbersReading) {
  const std::vector<std::string> visuals = {
      // Left-to-right line: the number between the Hebrew words and the "3x" after them.
      cat({"abcdef ", kDalet, kGimel, " 12 ", kBet, kAlef, " 3x"}),
      // Right-to-left line: a Latin letter between two digits.
      cat({kGimel, kDalet, " 1 a 2 ", kBet, kAlef}),
      // A format character never survives to_visual, so no reading gives this text back.
      cat({kBet, kAlef, " 12 ", kDalet, kGimel, "\u200F"}),
  };
  for (const auto& visual : visuals) {
    SCOPED_TRACE(visual);
    const std::vector<bidi::Cluster> cl = bidi::clusters(visual);
    const bool rtl = bidi::rtl_base(visual);
    const std::string joined = bidi::reading(cl, rtl, true);
    const std::string apart = bidi::reading(cl, rtl, false);
    ASSERT_NE(bidi::to_visual(joined), visual);
    ASSERT_NE(bidi::to_visual(apart), visual);
    EXPECT_EQ(bidi::to_logical(visual), joined);
  }
}

TEST(BidiOrder, UnbalancedChoiceGivesItsBalancedMirrorOrStays) {
  // The only reading, "abc )AB(", gives the page's text back but its brackets are the wrong
  // way round; mirrored they balance.
  EXPECT_EQ(bidi::to_logical(cat({"abc )", kBet, kAlef, "("})), cat({"abc (", kAlef, kBet, ")"}));
  // Two openers balance neither way: the reading stays as it is.
  EXPECT_EQ(bidi::to_logical(cat({"x ", kBet, kAlef, "(( y"})), cat({"x ", kAlef, kBet, "(( y"}));
  // A balanced reading is never mirrored.
  EXPECT_EQ(bidi::to_logical(cat({"(", kBet, kAlef, ")"})), cat({"(", kAlef, kBet, ")"}));
}

TEST(BidiClasses, BaseDirectionCountsOnlyLetters) {
  struct Case {
    std::string text;
    bool rtl;
  };
  const std::vector<Case> cases = {
      {"", false},
      {cat({kAlef, kBet, "ab"}), false},                        // a tie is left to right
      {cat({kAlef, kBet, "a"}), true},
      {cat({kAlef, " 12345 .,;:!? ()"}), true},                  // digits and punctuation never count
      {cat({"a ", "\u0661\u0662\u0663\u06F1\u06F2 ", kAlef}), false},
      {cat({kAlef, kQamats, kDagesh, kQamats, "ab"}), false},  // marks are not letters
      {"\u00E9\u00E8 " + cat({kAlef}), false},                 // accented Latin letters count
      {cat({kAlef, kBet}) + "\u00E9", true},
  };
  for (const auto& c : cases) EXPECT_EQ(bidi::rtl_base(c.text), c.rtl) << c.text;
}

TEST(BidiClasses, ClustersKeepMarksWithTheirBase) {
  const auto cl = bidi::clusters(cat({"\u05B8a", kAlef, kQamats, kDagesh, "1\u0661 .\u00E9\u0301"}));
  const std::vector<bidi::Cluster> expected = {
      {"\u05B8", bidi::kRightToLeft},  // a mark at the start is a cluster of its own range
      {"a", bidi::kLeftToRight},
      {cat({kAlef, kQamats, kDagesh}), bidi::kRightToLeft},
      {"1", bidi::kDigit},
      {"\u0661", bidi::kDigit},
      {" ", bidi::kNeutral},
      {".", bidi::kNeutral},
      {"\u00E9\u0301", bidi::kLeftToRight},
  };
  EXPECT_EQ(cl, expected);
}

TEST(BidiClasses, MarksMirrorsAndBalance) {
  for (const char32_t c : {0x0300, 0x036F, 0x0591, 0x05BD, 0x05BF, 0x05C1, 0x05C2, 0x05C4, 0x05C5, 0x05C7,
                           0x0610, 0x061A, 0x064B, 0x065F, 0x0670, 0x06D6, 0x06DC, 0x06DF, 0x06E4, 0x06E7,
                           0x06E8, 0x06EA, 0x06ED, 0xFB1E, 0xFE20, 0xFE2F}) {
    EXPECT_TRUE(bidi::is_mark(c)) << std::hex << static_cast<unsigned>(c);
  }
  for (const char32_t c : {0x02FF, 0x0370, 0x05BE, 0x05C0, 0x05C3, 0x05C6, 0x05D0, 0x060F, 0x061B, 0x064A,
                           0x0660, 0x06DD, 0x06DE, 0x06E5, 0x06E9, 0x06EE, 0xFE30, 0x0041}) {
    EXPECT_FALSE(bidi::is_mark(c)) << std::hex << static_cast<unsigned>(c);
  }
  const std::vector<std::pair<std::string, std::string>> mirrors = {
      {"(", ")"}, {")", "("}, {"<", ">"}, {">", "<"}, {"[", "]"}, {"]", "["}, {"{", "}"}, {"}", "{"},
      {"\u00AB", "\u00BB"}, {"\u00BB", "\u00AB"}, {"\u2039", "\u2039"}, {"a", "a"}, {"(\u0301", ")\u0301"}};
  for (const auto& [from, to] : mirrors) {
    const bidi::Cluster mirrored = bidi::Cluster{.text = from, .cls = bidi::kNeutral}.mirror();
    EXPECT_EQ(mirrored.text, to);
    EXPECT_EQ(mirrored.cls, bidi::kNeutral);
  }
  for (const char* text : {"", "(a[b]{c})", "<()>", "\u00AB(\u00BB)"}) EXPECT_TRUE(bidi::balanced(text)) << text;
  for (const char* text : {"(", ")", "(]", "([)]", "}{"}) EXPECT_FALSE(bidi::balanced(text)) << text;
}

// --- ICU as the judge of to_visual.

std::u16string utf16(const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string utf8(const std::u16string& text) {
  std::string out(text.size() * 3 + 1, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
              static_cast<int32_t>(text.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// ICU's reordering of the text with its format characters taken out first.
std::string icu_visual(const std::string& logical, bool rtl) {
  std::u16string text;
  for (const char16_t c : utf16(logical)) {
    const bool format = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
                        c == 0x200F || c == 0x061C;
    if (!format) text.push_back(c);
  }
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* para = ubidi_open();
  ubidi_setPara(para, text.data(), static_cast<int32_t>(text.size()), rtl ? 1 : 0, nullptr, &status);
  std::u16string out(text.size() * 2 + 1, u'\0');
  const int32_t length = ubidi_writeReordered(para, out.data(), static_cast<int32_t>(out.size()),
                                              UBIDI_DO_MIRRORING | UBIDI_KEEP_BASE_COMBINING, &status);
  ubidi_close(para);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  out.resize(static_cast<std::size_t>(std::max(length, 0)));
  return utf8(out);
}

TEST(BidiJudge, ToVisualMatchesIcuAtTheSameParagraphLevel) {
  std::vector<std::string> logical;
  for (const auto& c : order_cases()) logical.push_back(c.logical);
  const std::string kitab = "\u0643\u062A\u0627\u0628";
  logical.push_back(cat({kitab, " \u0661\u0662\u0663"}));
  logical.push_back(cat({kitab, " (", kitab, ")"}));
  logical.push_back(cat({"(ab) ", kitab}));
  logical.push_back(cat({"(abcde) ", kitab}));
  logical.push_back(cat({"\u0643\u064E\u062A\u064E\u0628\u064E [12:30] ", kitab}));  // harakat
  logical.push_back(cat({kShalom, " {", kAlef, "} <b> \u00AB", kBet, "\u00BB"}));
  logical.push_back(cat({"\u202B", kShalom, " abc\u202C 12"}));
  logical.push_back(cat({"a ", kShalom, " 1.5 ", kBet, " c"}));
  for (const auto& text : logical) {
    EXPECT_EQ(bidi::to_visual(text), icu_visual(text, bidi::rtl_base(text))) << text;
  }
}

// --- Text from files.

TEST(BidiInput, InvalidUtf8IsReadAsReplacementCharacters) {
  struct Case {
    std::string input;
    std::string read;
  };
  const std::string fffd = "\uFFFD";
  const std::vector<Case> cases = {
      {"a\xFF" "b", "a" + fffd + "b"},
      {"\xC0\xAF", fffd + fffd},                  // overlong: two bad bytes
      {"\xE0\x80\x80", fffd + fffd + fffd},        // overlong three-byte form
      {"\xED\xA0\x80", fffd + fffd + fffd},        // a surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xE2\x82", fffd},                          // cut short: one subpart
      {"x\xE2\x82" "y", "x" + fffd + "y"},
      {"\x80\x80", fffd + fffd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bidi::to_logical(c.input), c.read);
    EXPECT_EQ(bidi::to_visual(c.input), c.read);
    EXPECT_EQ(bidi::to_logical(cat({kShalomVisual, " ", c.input})), cat({c.read, " ", kShalom}));
    EXPECT_EQ(bidi::to_visual(cat({kShalom, " ", c.input})), cat({c.read, " ", kShalomVisual}));
  }
  EXPECT_EQ(bidi::clusters("\xFF")[0].text, fffd);
  EXPECT_EQ((bidi::Cluster{"(\xFF", bidi::kNeutral}.mirror().text), ")" + fffd);
}

}  // namespace
