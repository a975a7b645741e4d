/*
 * Builds Metrics from font dictionaries written as PDF text and checks what they report: widths,
 * vertical extent, style, and the conversion between bytes, codes, CIDs and text. Objects that a
 * dictionary refers to are put into a MapResolver before the font is built, because from_dict
 * reads them through it. Widths come back as fractions of the font size, so 500 in a dictionary is
 * 0.5 here. Later tests run random text through encode and decode, feed in malformed dictionaries
 * and measure with an embedded font program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "folium/fonts/metrics.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "font_fixtures.hpp"

namespace fp = folium_fonts::pdf;
using folium_cos::object::Object;
using font_fixtures::MapResolver;
using font_fixtures::pdf;
using font_fixtures::pdf_dict;
using font_fixtures::stream;
using fp::Metrics;

namespace {

// The default resolver is an empty temporary that answers every reference with null. It is gone
// once the caller's expression ends, so the returned Metrics must not depend on it.
Metrics font(const std::string& text, const MapResolver& doc = MapResolver{}) {
  return Metrics::from_dict(doc, pdf_dict(text));
}

// Takes numbers instead of a literal because two-byte codes often hold a zero byte, at which a
// string made from a C literal would end.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// Codes 0x41 and 0xC8 both read as "A", which gives encode a choice to make, while "B" has only
// 0x42.
const char* kToUnicodeAB =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
    "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
    "2 beginbfchar <0041> <0041> <00C8> <0041> endbfchar\n"
    "1 beginbfchar <0042> <0042> endbfchar\n"
    "endcmap CMapName currentdict /CMap defineresource pop end end";

}  // namespace

TEST(Metrics, CompositeWidthsFromW) {
  struct Case {
    const char* w;
    std::vector<std::pair<std::uint32_t, double>> want;
  };
  // /W mixes two forms: a first CID with a list of widths, and a first CID, a last CID and one
  // width. For lists the later entry wins (CID 1 gets 0.2), for ranges the earlier one does. A
  // null in a list keeps its place, so CID 6 falls to the default 1.0 and CID 7 still gets 0.3. A
  // first CID of -3 counts as 0 and 2.7 as 2, and a list that runs past 4294967295 does not wrap
  // round to CID 0.
  const std::vector<Case> cases = {
      {"[1 [500 600] 10 20 300]",
       {{1, 0.5}, {2, 0.6}, {10, 0.3}, {15, 0.3}, {20, 0.3}, {3, 1.0}, {21, 1.0}, {0, 1.0}}},
      {"[1 [500] /X 3 [400]]", {{1, 0.5}, {3, 1.0}}},
      {"[5 [100 null 300]]", {{5, 0.1}, {6, 1.0}, {7, 0.3}}},
      {"[1 [100] 1 [200]]", {{1, 0.2}}},
      {"[1 5 100 3 8 200]", {{3, 0.1}, {7, 0.2}}},  // the first range that covers wins
      {"[1 5]", {{1, 1.0}}},
      {"[1 5 /X 7 [250]]", {{1, 1.0}, {7, 0.25}}},  // a bad triple adds nothing; the walk goes on
      {"[-3 [100 200 300 400]]", {{0, 0.1}, {3, 0.4}}},
      {"[4294967295 [100 200]]", {{4294967295u, 0.1}, {0, 1.0}}},
      {"[2.7 [700]]", {{2, 0.7}}},
      {"[1 [5 0 R] 6 0 R [800]]", {{1, 0.9}, {2, 0.8}}},
      {"7 0 R", {{9, 0.45}}},
  };
  // References are tried at three depths: a width inside a list, a first CID, and the whole /W
  // array.
  MapResolver doc;
  doc.put(5, pdf("900"));
  doc.put(6, pdf("2"));
  doc.put(7, pdf("[9 [450]]"));
  for (const auto& c : cases) {
    // With Identity-H the code is the CID, so the cases can pass CIDs straight to width().
    const auto m =
        font(std::string("<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /W ") +
                 c.w + " >>] >>",
             doc);
    for (const auto& [cid, w] : c.want) EXPECT_DOUBLE_EQ(m.width(cid), w) << c.w << " CID " << cid;
  }
  // /DW replaces the default of 1.0 for CIDs that /W leaves out. The font is composite with
  // two-byte codes even though it names no /Encoding.
  const auto dw = font("<< /Subtype /Type0 /DescendantFonts [<< /DW 250 /W [1 [500]] >>] >>");
  EXPECT_DOUBLE_EQ(dw.width(2), 0.25);
  EXPECT_TRUE(dw.composite);
  EXPECT_EQ(dw.code_len, 2u);
}

TEST(Metrics, SimpleFontWidths) {
  // 95 widths from 100 to 194 for codes 32 to 126, so code 126 measures (100 + 94) / 1000 = 0.194.
  // Codes 31 and 127 lie just outside and get the MissingWidth, or 0 without one.
  const std::string widths95 = [] {
    std::string s = "[";
    for (int i = 0; i < 95; ++i) s += std::to_string(100 + i) + " ";
    return s + "]";
  }();
  const auto m = font("<< /Subtype /TrueType /FirstChar 32 /Widths " + widths95 + " >>");
  EXPECT_DOUBLE_EQ(m.width(32), 0.1);
  EXPECT_DOUBLE_EQ(m.width(126), 0.194);
  EXPECT_DOUBLE_EQ(m.width(31), 0);
  EXPECT_DOUBLE_EQ(m.width(127), 0);
  const auto missing = font("<< /Subtype /TrueType /FirstChar 32 /Widths " + widths95 +
                            " /FontDescriptor << /MissingWidth 321 >> >>");
  EXPECT_DOUBLE_EQ(missing.width(127), 0.321);

  // Courier gives 0.6 for every one-byte code tried, even code 0, unlike the Helvetica cases
  // below, where a code without a glyph measures 0.
  const auto courier = font("<< /Subtype /Type1 /BaseFont /Courier-Bold >>");
  EXPECT_EQ(courier.standard_class, fp::CLASS_COURIER);
  for (std::uint32_t code : {0u, 32u, 65u, 255u}) EXPECT_DOUBLE_EQ(courier.width(code), 0.6);
  EXPECT_DOUBLE_EQ(courier.width(1000), 0);  // no one-byte code

  // Without /Widths a standard font measures as its own metrics draw it: by the glyph its
  // encoding gives (StandardEncoding when none is named), the style from the name or the
  // descriptor, codes without a glyph at the MissingWidth.
  struct Standard {
    const char* dict;
    std::uint32_t code;
    double want;
  };
  // The encoding decides which glyph is measured: 0xE9 is 0.778 under StandardEncoding but 0.556
  // under WinAnsi, and with /Differences [65 /i] the code of "A" measures as "i", 0.222. An empty
  // dictionary measures as Helvetica.
  const std::vector<Standard> standard = {
      {"<< /BaseFont /Helvetica >>", 'W', 0.944},
      {"<< /BaseFont /Helvetica >>", 'i', 0.222},
      {"<< /BaseFont /Helvetica >>", 'l', 0.222},
      {"<< /BaseFont /Helvetica >>", ' ', 0.278},
      {"<< /BaseFont /Helvetica >>", 0x80, 0},
      {"<< /BaseFont /Helvetica >>", 0xD800, 0},
      {"<< /BaseFont /Helvetica >>", 0xE9, 0.778},  // Oslash in StandardEncoding
      {"<< /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>", 0xE9, 0.556},
      {"<< /BaseFont /Helvetica /Encoding << /Differences [65 /i] >> >>", 'A', 0.222},
      {"<< /BaseFont /Helvetica /FontDescriptor << /MissingWidth 100 >> >>", 0x80, 0.1},
      {"<< /BaseFont /Helvetica-Bold >>", 'i', 0.278},
      {"<< /BaseFont /Arial,Bold >>", 'i', 0.278},
      {"<< /BaseFont /Times-Roman >>", 'A', 0.722},
      {"<< /BaseFont /Times-Roman >>", 10, 0},
      {"<< /BaseFont /Times-Bold >>", 'A', 0.722},
      {"<< /BaseFont /Times-Italic >>", 'A', 0.611},
      {"<< /BaseFont /Times-BoldItalic >>", 'A', 0.667},
      {"<< /BaseFont /TimesNewRoman >>", 'f', 0.333},
      {"<< /BaseFont /Symbol >>", 'A', 0.722},
      {"<< /BaseFont /Symbol >>", 0xAC, 0.987},
      {"<< /BaseFont /ZapfDingbats >>", 'A', 0.692},
      {"<< >>", 'A', 0.667},
  };
  for (const auto& c : standard)
    EXPECT_DOUBLE_EQ(font(c.dict).width(c.code), c.want) << c.dict << " code " << c.code;
  // Once /Widths is present the standard metrics are out of use altogether: code 66, which the
  // array does not reach, measures 0 and not Courier's 0.6.
  const auto courier_widths = font("<< /BaseFont /Courier /FirstChar 65 /Widths [600] >>");
  EXPECT_EQ(courier_widths.standard_class, fp::CLASS_NONE);
  EXPECT_DOUBLE_EQ(courier_widths.width(66), 0);
  EXPECT_DOUBLE_EQ(courier_widths.width(65), 0.6);
}

// Type 3 fonts measure in the units of their /FontMatrix. With a scale of 0.01 the width 50
// becomes 0.5, and the box from -20 to 80 gives a descent of -0.2 and an ascent of 0.8.
TEST(Metrics, Type3ScaleAndBox) {
  const auto m = font(
      "<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 -20 0 80] "
      "/FirstChar 65 /Widths [50] >>");
  EXPECT_DOUBLE_EQ(m.scale, 0.01);
  EXPECT_DOUBLE_EQ(m.ascent, 0.8);
  EXPECT_DOUBLE_EQ(m.descent, -0.2);
  EXPECT_DOUBLE_EQ(m.width(65), 0.5);
  EXPECT_EQ(m.standard_class, fp::CLASS_NONE);
  EXPECT_DOUBLE_EQ(m.width(66), 0);
  // Descriptor values are thousandths whatever the matrix says, so 700 is 0.7 and not 7. /FontName
  // supplies the name when /BaseFont is absent.
  const auto with_fd = font(
      "<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 -20 0 80] "
      "/FontDescriptor << /Ascent 700 /Descent -200 /FontName /T3Name >> >>");
  EXPECT_DOUBLE_EQ(with_fd.ascent, 0.7);
  EXPECT_DOUBLE_EQ(with_fd.descent, -0.2);
  EXPECT_EQ(with_fd.base_font, "T3Name");
  const auto half = font(
      "<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 -20 0 80] "
      "/FontDescriptor << /Ascent 700 >> >>");
  EXPECT_DOUBLE_EQ(half.ascent, 0.7);
  EXPECT_DOUBLE_EQ(half.descent, -0.2);  // a non-number /Descent keeps the box's value
  // A flat box is widened to a least extent: 100 * 0.001 = 0.1 is raised to 0.5, and -0.005 is
  // lowered to -0.1.
  const auto small =
      font("<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 -5 0 100] >>");
  EXPECT_DOUBLE_EQ(small.ascent, 0.5);
  EXPECT_DOUBLE_EQ(small.descent, -0.1);
  // Five numbers make no matrix, so the scale falls back to 0.001. The box is dropped as well: the
  // ascent is the general default 0.9, not the 0.5 that a flat box would get.
  const auto bad_matrix =
      font("<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0] /FontBBox [0 -20 0 80] >>");
  EXPECT_DOUBLE_EQ(bad_matrix.scale, 0.001);
  EXPECT_DOUBLE_EQ(bad_matrix.ascent, 0.9);
}

TEST(Metrics, DefaultsAndDescriptor) {
  const auto empty = font("<< >>");
  EXPECT_FALSE(empty.composite);
  EXPECT_EQ(empty.standard_class, fp::CLASS_HELVETICA);
  EXPECT_EQ(empty.base_font, "");
  EXPECT_DOUBLE_EQ(empty.default_width, 0);
  EXPECT_EQ(empty.decode("'`A"),
            "\xE2\x80\x99\xE2\x80\x98"
            "A");  // StandardEncoding
  EXPECT_DOUBLE_EQ(empty.width('A'), 0.667);
  EXPECT_DOUBLE_EQ(empty.ascent, 0.9);
  EXPECT_DOUBLE_EQ(empty.descent, -0.25);

  // A /Subtype or /BaseFont given by reference counts as absent.
  MapResolver doc;
  doc.put(1, pdf("/Type0"));
  doc.put(2, pdf("/Courier"));
  // With /Type0 unseen the font is read as a simple one, and with /Courier unseen it is classed as
  // Helvetica.
  const auto by_ref = font("<< /Subtype 1 0 R /BaseFont 2 0 R >>", doc);
  EXPECT_FALSE(by_ref.composite);
  EXPECT_EQ(by_ref.base_font, "");
  EXPECT_EQ(by_ref.standard_class, fp::CLASS_HELVETICA);

  struct Case {
    const char* fd;
    bool bold, italic;
    double ascent, descent;
  };
  // Flag 64 means italic and 262144 bold. The fraction of 64.9 is dropped, while -64 sets neither
  // style although its two's complement form has both bits. Weight 700 is bold and 599 is not, and
  // an angle of 0.05 is too small for italic. An ascent or descent that is too large is cut to 1.5
  // or -0.6, but one that is too small is replaced by the default, so 300 becomes 0.9.
  const std::vector<Case> cases = {
      {"<< /Flags 4294967296 >>", false, false, 0.9, -0.25},
      {"<< /Flags 64 /ItalicAngle 0 >>", false, true, 0.9, -0.25},
      {"<< /Flags 262144 >>", true, false, 0.9, -0.25},
      {"<< /Flags 64.9 >>", false, true, 0.9, -0.25},
      {"<< /Flags -64 >>", false, false, 0.9, -0.25},
      {"<< /ItalicAngle -12 /FontWeight 700 >>", true, true, 0.9, -0.25},
      {"<< /ItalicAngle 0.05 /FontWeight 599 >>", false, false, 0.9, -0.25},
      {"<< /Ascent 2000 /Descent -700 >>", false, false, 1.5, -0.6},
      {"<< /Ascent 200 /Descent -30 >>", false, false, 0.9, -0.25},
      {"<< /Ascent 750 /Descent -210 >>", false, false, 0.75, -0.21},
      {"<< /Ascent 300 /Descent -600 >>", false, false, 0.9, -0.6},
      {"<< /Ascent 1500 /Descent -50 >>", false, false, 1.5, -0.25},
      {"<< /Ascent (x) /Descent /y >>", false, false, 0.9, -0.25},
      {"<< /Ascent 9 0 R >>", false, false, 0.8, -0.25},
  };
  // Entries of the descriptor are followed through references, unlike /Subtype and /BaseFont
  // above. The object has to be in place before the loop builds the font that uses it.
  doc.put(9, pdf("800"));
  for (const auto& c : cases) {
    // The name /Plain suggests no style, so bold and italic can come from the descriptor alone.
    const auto m = font(std::string("<< /BaseFont /Plain /FontDescriptor ") + c.fd + " >>", doc);
    EXPECT_EQ(m.bold, c.bold) << c.fd;
    EXPECT_EQ(m.italic, c.italic) << c.fd;
    EXPECT_DOUBLE_EQ(m.ascent, c.ascent) << c.fd;
    EXPECT_DOUBLE_EQ(m.descent, c.descent) << c.fd;
  }
}

TEST(Metrics, FontNames) {
  struct Case {
    const char* name;
    bool subset, bold, italic;
  };
  // A subset tag is six capital letters and a plus sign with something after it. Seven letters,
  // lower case or an empty rest do not count as one.
  const std::vector<Case> cases = {
      {"ABCDEF+Arial-BoldItalicMT", true, true, true},
      {"ABCDEF+", false, false, false},
      {"abcdef+FooOblique", false, false, true},
      {"ABCDEF+X", true, false, false},
      {"ABCDEFG+Foo", false, false, false},
      {"Bold+Foo", false, false, false},  // only the part after "+" counts
      {"Foo-Black", false, true, false},
      {"Foo-DemiSlanted", false, true, true},
      {"Heavy", false, true, false},
  };
  for (const auto& c : cases) {
    const auto m = font(std::string("<< /BaseFont /") + c.name + " >>");
    // base_font keeps the tag, so code that wants the bare name has to strip it.
    EXPECT_EQ(m.base_font, c.name);
    EXPECT_EQ(m.subset, c.subset) << c.name;
    EXPECT_EQ(m.bold, c.bold) << c.name;
    EXPECT_EQ(m.italic, c.italic) << c.name;
  }
  // #FF stands for the byte 0xFF, which is not valid UTF-8 and is replaced by U+FFFD. The expected
  // literal is split because "B" would otherwise be read as another digit of the hex escape.
  EXPECT_EQ(font("<< /BaseFont /A#FFB >>").base_font,
            "A\xEF\xBF\xBD"
            "B");
}

TEST(Metrics, IdentityWithoutToUnicode) {
  const auto m =
      font("<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /W [65 [500]] >>] >>");
  // Two bytes make a code, and a single byte left at the end is still reported, as a code of
  // length 1, so no input is lost.
  EXPECT_EQ(m.codes(bytes({0x00, 0x41, 0x01})), (std::vector<fp::CodeAt>{{0x41, 2}, {0x01, 1}}));
  EXPECT_EQ(m.decode(bytes({0x00, 0x41})), "");
  EXPECT_EQ(m.encode("x"), std::nullopt);
  // Empty text encodes to an empty string and unknown text to nullopt, so callers have to test the
  // optional and not the length of the result.
  EXPECT_EQ(m.encode(""), "");
  EXPECT_DOUBLE_EQ(m.width(0x41), 0.5);
}

TEST(Metrics, EncodeChoosesTheLowestShownCode) {
  MapResolver doc;
  doc.put(4, stream(kToUnicodeAB));
  const auto m = font(
      "<< /Subtype /Type0 /Encoding /Identity-H /ToUnicode 4 0 R "
      "/DescendantFonts [<< /W [65 [500 500] 200 [500]] >>] >>",
      doc);
  // Both 0x41 and 0xC8 have a width in /W (200 is 0xC8), so only the rule of the lowest code
  // decides between them.
  EXPECT_EQ(m.encode("AB"), bytes({0x00, 0x41, 0x00, 0x42}));
  EXPECT_EQ(m.encode_map.at(U'A'), 65u);
  // Decoding accepts either code for "A". Bytes that are decoded and encoded again may therefore
  // change, here from 0x00C8 to 0x0041.
  EXPECT_EQ(m.decode(bytes({0x00, 0xC8, 0x00, 0x42})), "AB");
  // One character without a code refuses the whole text; nothing is encoded in part.
  EXPECT_EQ(m.encode("ABC"), std::nullopt);

  // A subset font without widths for a code does not show it.
  const auto subset = font(
      "<< /Subtype /Type0 /BaseFont /ABCDEF+Foo /Encoding /Identity-H /ToUnicode 4 0 R "
      "/DescendantFonts [<< /W [66 [500]] >>] >>",
      doc);
  // The tag ABCDEF+ marks a subset and /W lists only CID 66, so "B" can be written and "A" cannot,
  // although /ToUnicode has it. The same font without the tag, below, may use 65 at the default
  // width.
  EXPECT_EQ(subset.encode("B"), bytes({0x00, 0x42}));
  EXPECT_EQ(subset.encode("A"), std::nullopt);
  const auto whole = font(
      "<< /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H /ToUnicode 4 0 R "
      "/DescendantFonts [<< /W [66 [500]] >>] >>",
      doc);
  EXPECT_EQ(whole.encode("A"), bytes({0x00, 0x41}));
}

TEST(Metrics, EncodeSearchesRanges) {
  MapResolver doc;
  // Three ranges that count up from their first target: 0x41 to 0x43 read as a to c, 0x100 to
  // 0x102 start at U+1F600, written as a surrogate pair, and 0x200 to 0x203 start at U+D7FE and
  // run into the surrogates.
  doc.put(4, stream("beginbfrange <0041> <0043> <0061> <0100> <0102> <D83DDE00> "
                    "<0200> <0203> <D7FE> endbfrange"));
  const auto m = font(
      "<< /Subtype /Type0 /ToUnicode 4 0 R /DescendantFonts [<< /W [65 [500 500 0]] >>] >>", doc);
  // Ranges are not spread out into encode_map. encode finds "b" by searching them: it is one past
  // "a", so its code is 0x41 + 1 = 0x42.
  EXPECT_TRUE(m.encode_map.find(U'b') == m.encode_map.end());
  EXPECT_EQ(m.encode("b"), bytes({0x00, 0x42}));
  EXPECT_EQ(m.encode("a"), bytes({0x00, 0x41}));
  // U+0063 is shown by 0x43, whose width is 0; composite fonts still show it through /W.
  EXPECT_EQ(m.encode("c"), bytes({0x00, 0x43}));
  // U+1F601 is the second character of its range, so its code is 0x0100 + 1.
  EXPECT_EQ(m.encode("\xF0\x9F\x98\x81"), bytes({0x01, 0x01}));
  // Codes 0x202 and 0x203 read as U+FFFD (units 0xD800 and 0xD801): the lowest is chosen.
  EXPECT_EQ(m.encode("\xEF\xBF\xBD"), bytes({0x02, 0x02}));
  // 0x201 still reads as U+D7FF, the last value before the surrogates, while 0x202 already gives
  // U+FFFD.
  EXPECT_EQ(m.decode(bytes({0x02, 0x01, 0x02, 0x02})), "\xED\x9F\xBF\xEF\xBF\xBD");

  const auto simple =
      font("<< /Subtype /TrueType /FirstChar 65 /Widths [500 0 500] /ToUnicode 4 0 R >>", doc);
  // The code 0x41 comes from a two-byte entry in /ToUnicode but is written as one byte, since the
  // font is simple.
  EXPECT_EQ(simple.encode("a"), "A");
  EXPECT_EQ(simple.encode("b"), std::nullopt);  // width 0: not shown
}

TEST(Metrics, CodesTheCodeSpaceCannotWriteAreNotUsed) {
  // Code 300 reads as U+0424, but a one-byte font cannot write it: its last byte would
  // show another character.
  const auto simple = font("<< /Encoding << /Differences [300 /uni0424 44 /comma] >> >>");
  // 300 is 0x12C, and its last byte 0x2C is 44, the comma of the same array.
  EXPECT_EQ(simple.encode("\xD0\xA4"), std::nullopt);
  EXPECT_EQ(simple.encode(","), ",");
  MapResolver doc;
  // A three-byte code cannot be written in the two-byte codes of this font, so "A" has no usable
  // code.
  doc.put(4, stream("beginbfchar <012345> <0041> endbfchar"));
  const auto two = font("<< /Subtype /Type0 /ToUnicode 4 0 R >>", doc);
  EXPECT_EQ(two.encode("A"), std::nullopt);
}

TEST(Metrics, EmbeddedEncodingCMap) {
  MapResolver doc;
  // One-byte codes run from 00 to 80 and two-byte codes from 8140 to 9FFC. The CID range starts at
  // 633, so 0x8141 is CID 634 and takes the second width of the 633 list, while 0x41 is CID 34
  // with width 250.
  doc.put(3, stream("begincmap 2 begincodespacerange <8140> <9FFC> <00> <80> endcodespacerange "
                    "1 begincidrange <8140> <817E> 633 endcidrange 1 begincidchar <41> 34 "
                    "endcidchar endcmap"));
  doc.put(4, stream("beginbfchar <41> <0041> <8141> <3001> endbfchar"));
  const auto m = font(
      "<< /Subtype /Type0 /Encoding 3 0 R /ToUnicode 4 0 R "
      "/DescendantFonts [<< /W [34 [250] 633 [1000 1000]] >>] >>",
      doc);
  ASSERT_EQ(m.code_space.kind, fp::Codes::Kind::Ranges);
  // code_len is 2 although one-byte codes exist too, so for a font with ranges it does not tell
  // how long a given code is.
  EXPECT_EQ(m.code_len, 2u);
  // 0x41 fits the one-byte range. 0x81 does not, so it is joined with the next byte into 0x8140.
  EXPECT_EQ(m.codes(bytes({0x41, 0x81, 0x40})), (std::vector<fp::CodeAt>{{0x41, 1}, {0x8140, 2}}));
  // A lead byte at the end of the input, or bytes that fit no range, are each taken as a one-byte
  // code, so reading still moves forward.
  EXPECT_EQ(m.codes(bytes({0x81})), (std::vector<fp::CodeAt>{{0x81, 1}}));
  EXPECT_EQ(m.codes(bytes({0xA0, 0xA1})), (std::vector<fp::CodeAt>{{0xA0, 1}, {0xA1, 1}}));
  EXPECT_EQ(m.cid(0x8141), 634u);
  EXPECT_EQ(m.cid(0x41), 34u);
  // 0x42 is within the code space but no entry gives it a CID, so it gets 0.
  EXPECT_EQ(m.cid(0x42), 0u);
  EXPECT_DOUBLE_EQ(m.width(0x41), 0.25);
  EXPECT_DOUBLE_EQ(m.width(0x8141), 1.0);
  EXPECT_EQ(m.decode(bytes({0x41, 0x81, 0x41})), "A\xE3\x80\x81");
  // Each code is written in the length of its own range, so that it reads back as itself.
  EXPECT_EQ(m.encode("A\xE3\x80\x81"), bytes({0x41, 0x81, 0x41}));

  // This CMap declares no code space, so the font keeps plain two-byte codes. CIDs stop at the
  // largest value instead of wrapping: code 5 reaches 4294967295 exactly, and code 6 gets the same
  // CID, not 0.
  doc.put(5, stream("begincidrange <00> <FF> 4294967290 endcidrange"));
  const auto overflow = font("<< /Subtype /Type0 /Encoding 5 0 R >>", doc);
  EXPECT_EQ(overflow.code_space.kind, fp::Codes::Kind::TwoByte);
  EXPECT_EQ(overflow.cid(5), 4294967295u);
  EXPECT_EQ(overflow.cid(6), 4294967295u);
  EXPECT_EQ(overflow.cid(4), 4294967294u);
}

TEST(Metrics, ReferencesAreFollowed) {
  MapResolver doc;
  // Every link is indirect here: the descendant array, the font in it, its /W and descriptor, and
  // an /Ascent that needs two steps, 14 to 15 to 820.
  doc.put(10, pdf("[11 0 R]"));
  doc.put(11, pdf("<< /W 12 0 R /FontDescriptor 13 0 R >>"));
  doc.put(12, pdf("[65 [700]]"));
  doc.put(13, pdf("<< /Ascent 14 0 R /Flags 64 >>"));
  doc.put(14, pdf("15 0 R"));
  doc.put(15, pdf("820"));
  doc.put(16, stream("beginbfchar <0041> <0058> endbfchar"));
  doc.put(17, pdf("16 0 R"));
  doc.put(20, pdf("21 0 R"));
  doc.put(21, pdf("20 0 R"));  // a cycle reads as null
  const auto m =
      font("<< /Subtype /Type0 /DescendantFonts 10 0 R /ToUnicode 17 0 R /Encoding 20 0 R >>", doc);
  // /Encoding points into the cycle and yields nothing, yet code 65 still finds the width of CID
  // 65, so codes then serve as CIDs.
  EXPECT_DOUBLE_EQ(m.width(65), 0.7);
  EXPECT_DOUBLE_EQ(m.ascent, 0.82);
  EXPECT_TRUE(m.italic);
  EXPECT_EQ(m.decode(bytes({0, 0x41})), "X");
  // A descendant given as a stream contributes its dictionary; an undecodable ToUnicode is skipped.
  doc.put(30, stream("", pdf_dict("<< /DW 100 >>")));
  // The dictionary announces Flate data, but the three bytes do not decode. The font is still
  // built and keeps its /DW.
  doc.put(31, Object(folium_cos::object::Stream::from_raw(pdf_dict("<< /Filter /FlateDecode >>"),
                                                          {1, 2, 3})));
  const auto odd = font("<< /Subtype /Type0 /DescendantFonts [30 0 R] /ToUnicode 31 0 R >>", doc);
  EXPECT_DOUBLE_EQ(odd.width(1), 0.1);
}

TEST(Metrics, LegacyIndic) {
  MapResolver doc;
  doc.put(4, stream("beginbfchar <41> <0915> endbfchar"));
  doc.put(5, stream("beginbfchar <41> <0041> endbfchar"));
  doc.put(6, stream("beginbfrange <41> <42> <0930> endbfrange"));
  // Both the name and the text have to fit. KrutiDev010 counts when a code reads as a Devanagari
  // letter such as U+0915 but not when it reads as "A", and ArialUnicode does not count even with
  // Devanagari text. A subset tag before the name does no harm.
  const std::vector<std::tuple<std::string, int, bool>> cases = {
      {"ABCDEF+KrutiDev010", 4, true}, {"ArialUnicode", 4, false}, {"KrutiDev010", 5, false},
      {"DV-Yogesh", 6, true},          {"xAPS-DV", 4, false},      {"Walkman-Chanakya901", 6, true},
  };
  for (const auto& [name, tu, want] : cases) {
    const auto m =
        font("<< /BaseFont /" + name + " /ToUnicode " + std::to_string(tu) + " 0 R >>", doc);
    EXPECT_EQ(m.legacy_indic, want) << name;
  }
  MapResolver none;
  // The Devanagari letter may also come from /Differences, without any /ToUnicode.
  EXPECT_TRUE(font("<< /BaseFont /Shusha /Encoding << /Differences [65 /uni0916] >> >>", none)
                  .legacy_indic);
}

TEST(Metrics, Fallback) {
  const auto m = Metrics::fallback();
  EXPECT_EQ(m.base_font, "Helvetica");
  EXPECT_EQ(m.standard_class, fp::CLASS_HELVETICA);
  EXPECT_EQ(m.code_len, 1u);
  // 0x7F has no character in the encoding and is left out of the text.
  EXPECT_EQ(m.decode("Hi~\x7F"), "Hi~");
  EXPECT_EQ(m.encode("Hello"), "Hello");
  EXPECT_EQ(m.encode("\xC3\xA9"), std::nullopt);
  // 722 for "H" and 556 for "e" make 1278 thousandths, which times ten is 12.78.
  EXPECT_DOUBLE_EQ(m.width('H') * 10 + m.width('e') * 10, 12.78);  // Helvetica's own
  // The copy has to carry the tables that encode uses, not just the plain fields.
  const Metrics copy = m.clone();
  EXPECT_EQ(copy.encode("abc"), "abc");
}

// Whenever encode accepts a text, decode has to give back exactly that text. A refusal is allowed,
// since no font here can write the whole alphabet.
TEST(Metrics, EncodeThenDecodeGivesTheText) {
  MapResolver doc;
  doc.put(4, stream(kToUnicodeAB));
  // The mappings overlap on purpose of the check: a range reads 0x41 as "A" and a single entry
  // reads it as "B". encode may pick only a code that decode reads back as the same character.
  doc.put(5,
          stream("beginbfrange <0000> <00FF> <0000> <0100> <01FF> <0400> <0300> <0310> <D83DDE00> "
                 "<0020> <0030> <0041> endbfrange beginbfchar <0041> <0042> endbfchar"));
  doc.put(6, stream("begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange"));
  // The fonts cover one-byte, two-byte and mixed code lengths, a zero width in /Widths, and
  // /Differences that swap "A" and "B".
  const std::vector<Metrics> fonts = {
      Metrics::fallback(),
      font("<< >>"),
      font("<< /Encoding /WinAnsiEncoding >>"),
      font("<< /Encoding /MacRomanEncoding /FirstChar 32 /Widths [250 0 300] >>"),
      font("<< /Encoding << /Differences [65 /B /A /fi /uni0416 300 /uni0424] >> >>"),
      font("<< /Subtype /Type0 /ToUnicode 4 0 R >>", doc),
      font("<< /Subtype /Type0 /ToUnicode 5 0 R >>", doc),
      font("<< /Subtype /Type0 /Encoding 6 0 R /ToUnicode 5 0 R >>", doc),
      font("<< /Subtype /TrueType /ToUnicode 5 0 R /Encoding /WinAnsiEncoding >>", doc),
  };
  // The seed is fixed and the standard defines the output of mt19937, so each run tries the same
  // texts. Taking remainders avoids distributions, whose results differ between libraries.
  std::mt19937 rng(7);
  // Whole characters of one to four UTF-8 bytes, so joined texts stay valid UTF-8. Look-alikes
  // such as the two apostrophes and the two spaces show when an encoding mixes them up.
  const std::vector<std::string> alphabet = {"A",
                                             "B",
                                             "a",
                                             "z",
                                             " ",
                                             "0",
                                             "\xC3\xA9",
                                             "\xE2\x82\xAC",
                                             "\xEF\xAC\x81",
                                             "\xD0\x96",
                                             "\xD0\x9F",
                                             "\xF0\x9F\x98\x80",
                                             "\xF0\x9F\x98\x8A",
                                             "\xEF\xBF\xBD",
                                             "'",
                                             "\xE2\x80\x99",
                                             "\xC2\xA0",
                                             "~"};
  int encoded = 0;
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    for (int trial = 0; trial < 200; ++trial) {
      std::string text;
      // Lengths run from 0 to 5, so empty texts are tried too.
      const int len = static_cast<int>(rng() % 6);
      for (int i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
      if (const auto b = fonts[f].encode(text)) {
        ++encoded;
        EXPECT_EQ(fonts[f].decode(*b), text) << "font " << f;
        // Without ranges all codes have the same length, so the size follows from the number of
        // characters, which win_ansi(text) supplies: "AB" in a two-byte font takes 4 bytes. With
        // ranges the length varies from code to code.
        if (fonts[f].code_space.kind != fp::Codes::Kind::Ranges) {
          EXPECT_EQ(b->size(), fonts[f].code_len * folium_fonts::win_ansi(text).size())
              << "font " << f;
        }
      }
    }
  }
  // The checks in the loop run only for accepted texts, so this keeps the test from passing when
  // encode refuses nearly everything.
  EXPECT_GT(encoded, 300);
}

// Most of these fonts have no right answer to compare with. The point is that building and using
// them ends normally and that the results keep within limits.
TEST(Metrics, HostileDictionariesStayBounded) {
  MapResolver doc;
  std::string big_w = "[";
  // 20000 separate ranges, each covering two CIDs and leaving the next one out, so that neighbours
  // cannot be joined into one.
  for (int i = 0; i < 20000; ++i)
    big_w += std::to_string(i * 3) + " " + std::to_string(i * 3 + 1) + " 500 ";
  big_w += "]";
  doc.put(1, pdf(big_w));
  // Nothing but opening brackets: hex strings that begin and never close, read both as /ToUnicode
  // and as /Encoding.
  doc.put(2, stream(std::string(200000, '<')));
  const std::vector<std::string> fonts = {
      "<< /Subtype /Type0 /DescendantFonts [<< /W 1 0 R >>] /ToUnicode 2 0 R /Encoding 2 0 R >>",
      "<< /Subtype /Type0 /DescendantFonts [] >>",
      "<< /Subtype /Type0 /DescendantFonts (x) >>",
      "<< /Subtype /Type0 /DescendantFonts [null] >>",
      "<< /Subtype /Type0 /DescendantFonts [<< /W [1 [1e308 -1e308]] /DW -5 >>] >>",
      "<< /FirstChar 4294967295 /Widths [100 200] >>",
      "<< /FirstChar -10 /Widths [1 (x) 3] >>",
      "<< /Subtype /Type3 /FontMatrix [0 0 0 0 0 0] /FontBBox [0 0 0 0] >>",
      "<< /Subtype /Type3 /FontMatrix 99 0 R >>",
      "<< /Encoding << /Differences [4294967295 /A /B /C] >> >>",
  };
  for (const auto& f : fonts) {
    const auto m = font(f, doc);
    (void)m.width(0xFFFFFFFF);
    (void)m.width(0);
    (void)m.decode(std::string(64, '\xFF'));
    (void)m.encode("abc\xF0\x9F\x98\x80");
    // Each code uses up at least one byte, so 33 bytes can give at most 33 codes. The odd length
    // also leaves two-byte fonts with a single byte at the end.
    EXPECT_LE(m.codes(std::string(33, 'x')).size(), 33u);
  }
  // FirstChar -10 counts as 0, so code 1 meets the string (x), which is no width and gives 0.
  EXPECT_DOUBLE_EQ(font("<< /FirstChar -10 /Widths [1 (x) 3] >>").width(1), 0);
  // The first width belongs to the largest code there is. The second has no code left and must not
  // replace it.
  EXPECT_DOUBLE_EQ(font("<< /FirstChar 4294967295 /Widths [100 200] >>").width(0xFFFFFFFF), 0.1);
}

// A simple font without /Widths whose program is embedded measures each code by the glyph
// its encoding names in the program, in whole thousandths as MuPDF draws it (DejaVu Sans:
// P 603, S 634, c 549, space 317); /Widths, when given, still win, and a program that
// cannot be read leaves the standard advances.
TEST(Metrics, ProgramAdvancesWithoutWidths) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(dejavu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  std::ifstream in(dejavu, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as the
  // declaration of a function.
  const std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MapResolver doc;
  // Objects 6 and 8 differ only in the program they lead to: a real font in 7 and plain text in 9.
  doc.put(6, pdf("<< /Type /FontDescriptor /Flags 32 /FontFile2 7 0 R >>"));
  doc.put(7, stream(program));
  doc.put(8, pdf("<< /Type /FontDescriptor /Flags 32 /FontFile2 9 0 R >>"));
  doc.put(9, stream("not a font program"));
  struct Case {
    const char* what;
    std::string font;
    int code;
    double want;
  };
  // The path is code, glyph name, glyph in the program, advance. With /Differences [65 /S] the
  // code of "A" therefore measures as "S", 0.634. With the unreadable program "P" falls back to
  // 0.667, although the font is not named Helvetica.
  const std::vector<Case> cases = {
      {"P through WinAnsi", "/Encoding /WinAnsiEncoding /FontDescriptor 6 0 R", 'P', 0.603},
      {"S", "/Encoding /WinAnsiEncoding /FontDescriptor 6 0 R", 'S', 0.634},
      {"c, the fraction dropped", "/Encoding /WinAnsiEncoding /FontDescriptor 6 0 R", 'c', 0.549},
      {"space", "/Encoding /WinAnsiEncoding /FontDescriptor 6 0 R", ' ', 0.317},
      {"a code the Differences name S",
       "/Encoding << /Differences [65 /S] >> /FontDescriptor 6 0 R", 'A', 0.634},
      {"/Widths win", "/FirstChar 80 /Widths [500] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R", 'P', 0.5},
      {"an unreadable program keeps Helvetica's P", "/Encoding /WinAnsiEncoding /FontDescriptor 8 0 R", 'P',
       0.667},
  };
  for (const auto& c : cases) {
    const auto m = font("<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans " + c.font + " >>", doc);
    // The tolerance absorbs floating-point rounding but is far below a thousandth, so a width that
    // kept its fraction would still fail.
    EXPECT_NEAR(m.width(static_cast<std::uint32_t>(c.code)), c.want, 1e-9) << c.what;
  }
}
