// mutool reads the same fonts and strings as an outside judge of decoding: for each
// case the text of every code must equal the characters mutool extracts, a code
// without text standing for mutool's U+FFFD. The cases where our reading deliberately
// differs from mutool's hold both texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "folium/fonts/metrics.hpp"
#include "folium/testing/hex.hpp"
#include "folium/testing/tools.hpp"
#include "font_fixtures.hpp"
#include "mutool_stext.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace fp = folium_fonts::pdf;
using namespace folium_cos::object;
using font_fixtures::MapResolver;
using font_fixtures::pdf;
using font_fixtures::pdf_dict;

namespace {

// Objects of a one-file PDF, numbered from 1, kept both as file text and as values.
struct PdfBuilder {
  std::vector<std::string> bodies;
  MapResolver doc;

  std::uint32_t add(const std::string& text) {
    bodies.push_back(text);
    const auto num = static_cast<std::uint32_t>(bodies.size());
    doc.put(num, pdf(text));
    return num;
  }
  std::uint32_t add_stream(const std::string& dict, const std::string& data) {
    const auto close = dict.rfind(">>");
    bodies.push_back(dict.substr(0, close) + " /Length " + std::to_string(data.size()) +
                     " >>\nstream\n" + data + "\nendstream");
    const auto num = static_cast<std::uint32_t>(bodies.size());
    doc.put(num, Object(Stream::from_raw(pdf_dict(dict),
                                         std::vector<std::uint8_t>(data.begin(), data.end()))));
    return num;
  }
  // Reserves a number for an object whose text comes later.
  std::uint32_t reserve() {
    bodies.emplace_back();
    return static_cast<std::uint32_t>(bodies.size());
  }
  void set(std::uint32_t num, const std::string& text) {
    bodies[num - 1] = text;
    doc.put(num, pdf(text));
  }
  std::string file() const { return folium_testing::write_pdf(bodies, 1); }
};

using folium_testing::hex;

std::string bytes_from(int lo, int hi, std::initializer_list<int> skip) {
  std::string s;
  for (int b = lo; b <= hi; ++b) {
    if (std::find(skip.begin(), skip.end(), b) == skip.end()) s.push_back(static_cast<char>(b));
  }
  return s;
}

const char* kDescendant =
    "[<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Judge /CIDSystemInfo << /Registry (Adobe) "
    "/Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Type /FontDescriptor /FontName "
    "/Judge "
    "/Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 "
    "/StemV 80 >> >>]";

std::string cmap(const std::string& body) {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry "
         "(Adobe) "
         "/Ordering (UCS) /Supplement 0 >> def /CMapName /Judge-UCS def /CMapType 2 def\n" +
         body + "\nendcmap CMapName currentdict /CMap defineresource pop end end";
}

// A row either agrees with mutool code for code, or, where our reading deliberately
// parts from mutool's, pins both texts so that the difference stays known.
struct Differs {
  std::string ours;
  std::string mutool;
};
struct Case {
  std::string name;
  std::uint32_t font;
  std::string shown;
  std::optional<Differs> differs = std::nullopt;
};

// Standard, WinAnsi and /Differences encodings of simple fonts.
void add_simple_font_cases(PdfBuilder& b, std::vector<Case>& cases) {
  const auto standard = b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  cases.push_back({"standard", standard, bytes_from(0x21, 0xFF, {0xAE, 0xAF})});
  // mutool's text extraction splits the fi and fl ligatures into two letters.
  cases.push_back(
      {"standard ligatures", standard, "\xAE\xAF", Differs{"\xEF\xAC\x81\xEF\xAC\x82", "fifl"}});
  const auto winansi =
      b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  cases.push_back({"winansi", winansi,
                   bytes_from(0x21, 0xFF, {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0, 0xAD})});
  // We read code page 1252 itself; mutool follows the older table: bullets in the holes, a
  // plain space at 0xA0 and a plain hyphen at 0xAD.
  cases.push_back(
      {"winansi holes, no-break space and soft hyphen", winansi, "\x7F\x81\x8D\x8F\x90\x9D\xA0\xAD",
       Differs{"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xC2\xA0"
               "\xC2\xAD",
               "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2 -"}});
  const auto type1_diff = b.add(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
      "/WinAnsiEncoding "
      "/Differences [65 /B /foo /C /uni20AC /u1F600 /Adieresis /uni+041 /quoteright /Euro] >> >>");
  cases.push_back({"differences", type1_diff, "ABCDFGHIJKabc"});
  // A "u" name of five or six digits names a character beyond the first plane; mutool keeps
  // only four of the digits.
  cases.push_back({"differences u name of five digits", type1_diff, "E",
                   Differs{"\xF0\x9F\x98\x80", "\xEF\x98\x80"}});
}

// Composite and simple fonts whose text comes through CMaps.
void add_cmap_cases(PdfBuilder& b, std::vector<Case>& cases) {
  const auto tu_identity = b.add_stream(
      "<< >>", cmap("1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                    "3 beginbfrange <0001> <0002> <D83DDE00> <0041> <0043> [<0061> <0062>]\n"
                    "<0100> <01FF> <0400> endbfrange\n"
                    "2 beginbfchar <0042> <00E9> <0150> <00410301> endbfchar"));
  cases.push_back(
      {"identity with ToUnicode",
       b.add("<< /Type /Font /Subtype /Type0 /BaseFont /Judge /Encoding /Identity-H "
             "/DescendantFonts " +
             std::string(kDescendant) + " /ToUnicode " + std::to_string(tu_identity) + " 0 R >>"),
       std::string(
           "\x00\x01\x00\x02\x00\x41\x00\x42\x00\x43\x00\x44\x00\x05\x01\x10\x01\x50\x01\xFF",
           20)});
  const auto enc = b.add_stream(
      "<< /Type /CMap /CMapName /Judge-H >>",
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry "
      "(Adobe) "
      "/Ordering (Identity) /Supplement 0 >> def /CMapName /Judge-H def /CMapType 1 def\n"
      "2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange\n"
      "1 begincidrange <8140> <817E> 100 endcidrange 1 begincidchar <41> 5 endcidchar\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end");
  const auto tu_mixed =
      b.add_stream("<< >>", cmap("2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange\n"
                                 "2 beginbfchar <41> <0058> <8140> <3042> endbfchar\n"
                                 "1 beginbfrange <8141> <8150> <3044> endbfrange"));
  cases.push_back({"embedded CMap",
                   b.add("<< /Type /Font /Subtype /Type0 /BaseFont /Judge /Encoding " +
                         std::to_string(enc) + " 0 R /DescendantFonts " + std::string(kDescendant) +
                         " /ToUnicode " + std::to_string(tu_mixed) + " 0 R >>"),
                   "\x41\x81\x40\x81\x41\x81\x45"});
  const auto tu_simple =
      b.add_stream("<< >>", cmap("1 begincodespacerange <00> <FF> endcodespacerange\n"
                                 "1 beginbfchar <41> <0416> endbfchar\n"
                                 "1 beginbfrange <30> <39> <0660> endbfrange"));
  cases.push_back({"simple with ToUnicode",
                   b.add("<< /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding "
                         "/WinAnsiEncoding /ToUnicode " +
                         std::to_string(tu_simple) + " 0 R >>"),
                   "A0123B\xE9\x80"});

  // Nothing gives these codes text: one U+FFFD per two-byte code in mutool, none in ours.
  cases.push_back(
      {"identity without ToUnicode",
       b.add(
           "<< /Type /Font /Subtype /Type0 /BaseFont /Judge /Encoding /Identity-H /DescendantFonts "
           "[<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Judge /CIDSystemInfo << /Registry "
           "(Adobe) /Ordering (Identity) /Supplement 0 >> /CIDToGIDMap /Identity /W [65 [500 600]] "
           "/FontDescriptor << /Type /FontDescriptor /FontName /Judge /Flags 4 /FontBBox [0 0 1000 "
           "1000] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >> >>] >>"),
       std::string("\x00\x41\x00\x42\x01\x00", 6)});
}

// TrueType fonts named by /Differences, drawn with a substitute face.
void add_truetype_cases(PdfBuilder& b, std::vector<Case>& cases) {
  // Without an embedded program mutool draws with a substitute face, which does not change the
  // text.
  const auto truetype_diff = b.add(
      "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding << /Type /Encoding "
      "/BaseEncoding "
      "/WinAnsiEncoding /Differences [1 /A /B 39 /quotesingle 96 /grave 129 /Zcaron 150 /minus "
      "/uni0416 "
      "/u0436 200 /Euro /nbspace /sfthyphen /dotlessi /fraction] >> >>");
  cases.push_back({"truetype winansi with differences", truetype_diff,
                   "\x01\x02\x27\x41\x60\x81\x80\x96\x97\x98\xC8\xCB\xCC\xE9"});
  // mutool knows every name of the full glyph list; ours stops at the names Latin text uses.
  cases.push_back(
      {"truetype difference naming a glyph beyond our list",
       b.add("<< /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding << /BaseEncoding "
             "/WinAnsiEncoding /Differences [65 /afii10017 /square /A] >> >>"),
       "\x41\x42\x43",
       Differs{"\xEF\xBF\xBD\xEF\xBF\xBD"
               "A",
               "\xD0\x90\xE2\x96\xA1"
               "A"}});
}

// Type3 fonts, with and without a ToUnicode map.
void add_type3_cases(PdfBuilder& b, std::vector<Case>& cases) {
  const auto glyph = b.add_stream("<< >>", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f");
  const std::string procs = "/CharProcs << /a " + std::to_string(glyph) + " 0 R /Adieresis " +
                            std::to_string(glyph) + " 0 R /uni20AC " + std::to_string(glyph) +
                            " 0 R /g7 " + std::to_string(glyph) + " 0 R /quoteright " +
                            std::to_string(glyph) + " 0 R >>";
  const std::string type3 =
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 "
      "0] " +
      procs +
      " /Encoding << /Type /Encoding /Differences [65 /a /Adieresis /uni20AC /g7 /quoteright] >> "
      "/FirstChar 65 "
      "/LastChar 69 /Widths [1000 1000 1000 1000 1000] /Resources << >>";
  const auto type3_font = b.add(type3 + " >>");
  cases.push_back({"type3 differences", type3_font, "ABCE"});
  // mutool reads a Type3 code whose glyph name it does not know as the character of the code's
  // own value; we leave a name we do not know without text, and give Type3 fonts the standard
  // table under their /Differences like every other simple font.
  cases.push_back({"type3 unknown glyph name", type3_font, "D", Differs{"\xEF\xBF\xBD", "D"}});
  cases.push_back({"type3 code outside differences", type3_font, "\x27\x60\x46",
                   Differs{"\xE2\x80\x99\xE2\x80\x98"
                           "F",
                           "'`F"}});
  const auto tu_type3 =
      b.add_stream("<< >>", cmap("1 begincodespacerange <00> <FF> endcodespacerange\n"
                                 "2 beginbfchar <41> <0078> <44> <0031> endbfchar"));
  // The ToUnicode map comes first and also gives the unknown name's code its text.
  cases.push_back({"type3 with ToUnicode",
                   b.add(type3 + " /ToUnicode " + std::to_string(tu_type3) + " 0 R >>"), "ABCDE"});
}

}  // namespace

TEST(MutoolJudge, DecodedTextMatchesMutool) {
  FOLIUM_REQUIRE_TOOL("mutool");
  PdfBuilder b;
  const auto catalog = b.reserve();
  const auto pages = b.reserve();
  std::vector<Case> cases;
  add_simple_font_cases(b, cases);
  add_cmap_cases(b, cases);
  add_truetype_cases(b, cases);
  add_type3_cases(b, cases);

  std::string kids;
  for (const auto& c : cases) {
    const auto content =
        b.add_stream("<< >>", "BT /F 10 Tf 10 100 Td <" + hex(c.shown) + "> Tj ET");
    const auto page =
        b.add("<< /Type /Page /Parent " + std::to_string(pages) +
              " 0 R /MediaBox [0 0 3000 200] /Resources << /Font << /F " + std::to_string(c.font) +
              " 0 R >> >> /Contents " + std::to_string(content) + " 0 R >>");
    kids += std::to_string(page) + " 0 R ";
  }
  b.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  b.set(pages,
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(cases.size()) + " >>");

  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "fonts.pdf", b.file());
  const auto run = folium_testing::run_tool(
      {"mutool", "draw", "-F", "stext", "-o", "-", (dir / "fonts.pdf").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto theirs = mutool_stext::page_texts(run.out);
  ASSERT_EQ(theirs.size(), cases.size());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto font = b.doc.resolve(Object(folium_cos::object::ObjRef{cases[i].font, 0}));
    const auto m = fp::Metrics::from_dict(b.doc, *font->as_dict());
    std::string ours;
    for (const auto& code : m.codes(cases[i].shown))
      ours += m.unicode.text(code.code).value_or("\xEF\xBF\xBD");
    if (cases[i].differs) {
      EXPECT_EQ(ours, cases[i].differs->ours) << cases[i].name;
      EXPECT_EQ(theirs[i], cases[i].differs->mutool) << cases[i].name;
    } else {
      EXPECT_EQ(ours, theirs[i]) << cases[i].name;
    }
    std::string decoded;
    for (const auto& code : m.codes(cases[i].shown))
      decoded += m.unicode.text(code.code).value_or("");
    EXPECT_EQ(m.decode(cases[i].shown), decoded) << cases[i].name;
  }
}
