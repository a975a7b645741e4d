// Showing, measuring and spacing new text in the page's own font, and the standard family
// a font name falls back on.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/edit/text_source.hpp"
#include "folium/testing/cos_documents.hpp"
#include "text_fixture.hpp"

namespace {

namespace text = folium_edit::text;
using folium_content::Op;
using folium_cos::object::Object;
using folium_fonts::pdf::Metrics;

// A one-byte font like a subset that has no space glyph.
Metrics without_space(std::string base = "ABCDEF+Arial") {
  Metrics m = Metrics::fallback();
  // With the space gone from the encode map, encode fails on any text that holds one. That is what
  // sends source_show down its word-by-word path in the tests below.
  m.encode_map.erase(U' ');
  m.base_font = std::move(base);
  return m;
}

// Each operation as "operator operand": strings as their bytes, TJ arrays as their number.
std::vector<std::string> shape(const std::vector<Op>& ops) {
  std::vector<std::string> out;
  for (const auto& op : ops) {
    std::string s = op.operator_;
    // Operands are read with at(0), so an operation without operands throws here instead of giving
    // a string.
    const Object& o = op.operands.at(0);
    if (const auto* str = o.as_string()) s += " " + str->bytes;
    if (const auto* arr = o.as_array()) {
      // Only the first array element is looked at; the arrays expected here hold a single number.
      const Object& n = arr->at(0);
      // The number's kind is part of the string, so an integer -250 and a real -250.0 do not
      // compare equal. std::to_string then prints six decimals for either kind.
      s += n.kind() == Object::Kind::Integer ? " int " : " real ";
      s += std::to_string(*n.as_f64());
    }
    out.push_back(s);
  }
  return out;
}

// The full font can encode the whole string and gives one Tj. The subset cannot encode a space, so
// every space becomes a TJ number between the Tj pieces, and two spaces in a row give two of them.
TEST(TextSource, ShowsWholeTextOrWordByWord) {
  const Metrics full = Metrics::fallback();
  const Metrics subset = without_space();
  ASSERT_TRUE(full.encode("Hello world"));
  ASSERT_FALSE(subset.encode(" "));
  struct Case {
    const char* what;
    const Metrics* font;
    const char* text;
    double size, advance, tc, tw;
    std::vector<std::string> want;
  };
  // A space's TJ number is minus its advance in thousandths of the font size, with character
  // spacing added. An advance of 0.25 gives -250; at size 10 a spacing of 0.1 is 10 thousandths
  // more, so -260.
  const std::vector<Case> cases = {
      {"whole text", &full, "Hello world", 10, 0.25, 0, 0, {"Tj Hello world"}},
      {"empty text", &full, "", 10, 0.25, 0, 0, {"Tj "}},
      {"whole text at size 0", &full, "Hi", 0, 0.25, 0, 0, {"Tj Hi"}},
      {"two spaces", &subset, "Hello  world", 10, 0.25, 0, 0,
       {"Tj Hello", "TJ int -250.000000", "TJ int -250.000000", "Tj world"}},
      {"char spacing", &subset, "a b", 10, 0.25, 0.1, 0, {"Tj a", "TJ int -260.000000", "Tj b"}},
      {"fractional advance", &subset, "a b", 10, 0.3333, 0, 0, {"Tj a", "TJ real -333.300000", "Tj b"}},
      {"leading space", &subset, " a", 10, 0.25, 0, 0, {"TJ int -250.000000", "Tj a"}},
  };
  for (const auto& c : cases) {
    const auto ops = text::source_show(*c.font, c.text, c.size, c.advance, c.tc, c.tw);
    ASSERT_TRUE(ops) << c.what;
    EXPECT_EQ(shape(*ops), c.want) << c.what;
  }
  // Size 0 passes for a whole text, as the "Hi" row shows, but a space written as a TJ number is
  // refused at that size.
  const auto zero = text::source_show(subset, "a b", 0, 0.25, 0, 0);
  ASSERT_FALSE(zero);
  EXPECT_EQ(zero.error().message(), "the source font's space advance is invalid");
  // The space alone could be replaced by an advance, but the three-byte character after it has no
  // code in this font, so the whole call fails rather than dropping it.
  const auto missing = text::source_show(subset, "a \xE3\x81\x82", 10, 0.25, 0, 0);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "the source font cannot show the replacement text");
}

TEST(TextSource, WidthCountsWordSpacingOnlyForTheOneByteSpace) {
  const Metrics simple = Metrics::fallback();
  // Widths are in ems, so they are multiplied by the size 10. Character spacing 0.5 counts for all
  // three characters, word spacing 2 once for the single space.
  const double one_byte = (simple.width('a') + simple.width(' ') + simple.width('b')) * 10 + 3 * 0.5 + 2;
  EXPECT_NEAR(text::source_width(simple, "a b", 10, 0.25, 0.5, 2), one_byte, 1e-9);

  // A composite font with two-byte codes. Its ToUnicode map sends codes 0000 to 00FF to the same
  // code points, so "a b" can be encoded, and each code is 500 thousandths wide by default.
  const auto doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 5 0 R >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /Wide /Encoding /Identity-H /DescendantFonts [3 0 R] "
      "/ToUnicode 4 0 R >>",
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Wide /DW 500 >>",
      text_fixture::stream("", "/CIDInit /ProcSet findresource begin begincmap 1 begincodespacerange "
                               "<0000> <FFFF> endcodespacerange 1 beginbfrange <0000> <00FF> <0000> "
                               "endbfrange endcmap end"),
      "<< /Type /Pages /Kids [] /Count 0 >>",
  });
  const Metrics wide = Metrics::from_dict(doc, *doc.get(2)->as_dict());
  const auto bytes = wide.encode("a b");
  ASSERT_TRUE(bytes);
  // Two bytes for each of three characters. The space is therefore not a one-byte code 32, and
  // word spacing must leave it alone; counting it would give 17 below.
  ASSERT_EQ(bytes->size(), 6u);
  EXPECT_NEAR(text::source_width(wide, "a b", 10, 0.25, 0, 2), 15, 1e-9);  // 3 codes of 0.5 em

  // Word by word: the pieces plus each space as the advance with Tc and Tw.
  const Metrics subset = without_space();
  // The two letters carry their own character spacing. The missing space then adds its advance
  // 0.25 * 10 = 2.5, plus 0.5 and 2.
  const double pieces = (subset.width('a') + subset.width('b')) * 10 + 2 * 0.5;
  EXPECT_NEAR(text::source_width(subset, "a b", 10, 0.25, 0.5, 2), pieces + (2.5 + 0.5 + 2), 1e-9);
}

TEST(TextSource, SpaceOfAnotherSubsetOfTheSameFont) {
  const auto doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 6 0 R >>",
      "<< /F1 3 0 R /F2 4 0 R /F3 5 0 R >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial /FirstChar 65 /LastChar 65 /Widths [600] >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /XYZABC+Other /FirstChar 32 /LastChar 32 /Widths [500] >>",
      "<< /Type /Font /Subtype /TrueType /BaseFont /GHIJKL+Arial /FirstChar 32 /LastChar 32 /Widths [278] >>",
      "<< /Type /Pages /Kids [] /Count 0 >>",
  });
  // F1 has the right name but no width for a space, F2 has a space but another name. Only F3
  // matches Arial after its subset prefix and covers code 32, which gives 278 / 1000.
  const auto fonts = *doc.get(2)->as_dict();
  EXPECT_NEAR(text::source_space(doc, fonts, without_space("ABCDEF+Arial")), 0.278, 1e-9);
  // Without a font of the same name the advance falls back on 0.33 em, and an empty font
  // dictionary gives the same.
  EXPECT_NEAR(text::source_space(doc, fonts, without_space("ABCDEF+Verdana")), 0.33, 1e-9);
  EXPECT_NEAR(text::source_space(doc, {}, without_space("ABCDEF+Arial")), 0.33, 1e-9);
  const Metrics own = Metrics::fallback();
  // A font that can show a space itself uses its own width and needs no other font.
  EXPECT_NEAR(text::source_space(doc, {}, own), own.width(' '), 1e-9);
}

TEST(TextSource, FamilyOfAFontName) {
  // Some names hold more than one clue: in DejaVuSansMono the Mono outweighs the Sans, and in
  // NotoSansSerif the Sans outweighs the Serif. A subset prefix such as ABCDEF+ does not get in
  // the way.
  const std::vector<std::pair<const char*, text::Family>> cases = {
      {"Consolas-Bold", text::Family::Courier},  {"DejaVuSans", text::Family::Helvetica},
      {"TimesNewRomanPSMT", text::Family::Times}, {"MS-Mincho", text::Family::Times},
      {"Arial", text::Family::Helvetica},         {"NotoSerif", text::Family::Times},
      {"DejaVuSansMono", text::Family::Courier},  {"NotoSansSerif", text::Family::Helvetica},
      {"NimbusRomNo9L-Regu", text::Family::Times}, {"ABCDEF+Tinos-Bold", text::Family::Times},
      {"MinionPro-Regular", text::Family::Times},  {"BookAntiqua", text::Family::Times},
      {"CharterBT-Roman", text::Family::Times},    {"Calibri", text::Family::Helvetica},
  };
  for (const auto& [name, family] : cases) EXPECT_EQ(text::source_family(name), family) << name;
  // The two flags are bold, then italic. Plain Times is spelled Times-Roman, and Courier's slanted
  // faces are called Oblique.
  EXPECT_EQ(text::base_font(text::Family::Times, false, false), "Times-Roman");
  EXPECT_EQ(text::base_font(text::Family::Courier, true, true), "Courier-BoldOblique");
  EXPECT_EQ(text::base_font(text::Family::Helvetica, true, false), "Helvetica-Bold");
}

TEST(TextSource, OperatorNumbers) {
  // Values are rounded to four decimals and become integers when nothing is left after the point:
  // 0.00004 gives 0, and the floating-point noise in -260.00000000000006 goes. 1e15 stays a real,
  // and NaN becomes 0 so that it never reaches the content.
  const std::vector<std::pair<double, Object>> cases = {
      {-250.0, Object(std::int64_t{-250})}, {-333.3, Object(-333.3)},  {0.00004, Object(std::int64_t{0})},
      {1.23456, Object(1.2346)},            {1e15, Object(1e15)}, {-260.00000000000006, Object(std::int64_t{-260})},       {std::nan(""), Object(std::int64_t{0})},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(text::op_number(value), want) << value;
}

}  // namespace
