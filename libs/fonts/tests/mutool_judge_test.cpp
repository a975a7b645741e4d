// mutool reads the same fonts and strings as an outside judge of decoding: for each
// case the text of every code must equal the characters mutool extracts, a code
// without text standing for mutool's U+FFFD.

#include <gtest/gtest.h>

#include "folium/fonts/metrics.hpp"
#include "folium/testing/tools.hpp"
#include "font_fixtures.hpp"

namespace fp = folium_fonts::pdf;
using folium_cos::object::Object;
using folium_cos::object::Stream;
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
    bodies.push_back(dict.substr(0, close) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                     "\nendstream");
    const auto num = static_cast<std::uint32_t>(bodies.size());
    doc.put(num, Object(Stream::from_raw(pdf_dict(dict), std::vector<std::uint8_t>(data.begin(), data.end()))));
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
  std::string file() const {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
    for (const auto off : offsets) {
      std::string n = std::to_string(off);
      out += std::string(10 - n.size(), '0') + n + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
  }
};

std::string hex(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    out += d[(static_cast<unsigned char>(c) >> 4) & 15];
    out += d[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

std::string utf8(std::uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The text of each page of mutool's structured-text XML, from the c attributes.
std::vector<std::string> stext_pages(const std::string& xml) {
  std::vector<std::string> pages;
  std::size_t pos = 0;
  while ((pos = xml.find("<page", pos)) != std::string::npos) {
    const std::size_t end = std::min(xml.find("</page>", pos), xml.size());
    std::string text;
    for (std::size_t c = xml.find(" c=\"", pos); c < end; c = xml.find(" c=\"", c)) {
      c += 4;
      const std::size_t q = xml.find('"', c);
      std::string v = xml.substr(c, q - c);
      if (v == "&quot;") text += '"';
      else if (v == "&amp;") text += '&';
      else if (v == "&lt;") text += '<';
      else if (v == "&gt;") text += '>';
      else if (v == "&apos;") text += '\'';
      else if (v.starts_with("&#x")) text += utf8(static_cast<std::uint32_t>(std::stoul(v.substr(3), nullptr, 16)));
      else text += v;
      c = q;
    }
    pages.push_back(text);
    pos = end;
  }
  return pages;
}

std::string bytes_from(int lo, int hi, std::initializer_list<int> skip) {
  std::string s;
  for (int b = lo; b <= hi; ++b) {
    if (std::find(skip.begin(), skip.end(), b) == skip.end()) s.push_back(static_cast<char>(b));
  }
  return s;
}

const char* kDescendant =
    "[<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Judge /CIDSystemInfo << /Registry (Adobe) "
    "/Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Type /FontDescriptor /FontName /Judge "
    "/Flags 4 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 "
    "/StemV 80 >> >>]";

std::string cmap(const std::string& body) {
  return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
         "/Ordering (UCS) /Supplement 0 >> def /CMapName /Judge-UCS def /CMapType 2 def\n" +
         body + "\nendcmap CMapName currentdict /CMap defineresource pop end end";
}

}  // namespace

TEST(MutoolJudge, DecodedTextMatchesMutool) {
  FOLIUM_REQUIRE_TOOL("mutool");
  PdfBuilder b;
  const auto catalog = b.reserve();
  const auto pages = b.reserve();
  struct Case {
    std::string name;
    std::uint32_t font;
    std::string shown;
  };
  std::vector<Case> cases;
  // mutool splits the fi and fl ligatures into two letters: those codes are left out.
  cases.push_back({"standard", b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"),
                   bytes_from(0x21, 0xFF, {0xAE, 0xAF})});
  // mutool follows the older table: bullets in the holes, a space at 0xA0 and a hyphen at 0xAD.
  cases.push_back({"winansi", b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"),
                   bytes_from(0x21, 0xFF, {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0, 0xAD})});
  // Code 70 (/u1F600) is left out: mutool reads only four hexadecimal digits there.
  cases.push_back({"differences",
                   b.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /BaseEncoding "
                         "/WinAnsiEncoding /Differences [65 /B /foo /C /uni20AC /u1F600 /Adieresis /uni+041 "
                         "/quoteright /Euro] >> >>"),
                   "ABCDGHIJKabc"});
  const auto tu_identity = b.add_stream("<< >>", cmap("1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                                      "3 beginbfrange <0001> <0002> <D83DDE00> <0041> <0043> [<0061> <0062>]\n"
                                                      "<0100> <01FF> <0400> endbfrange\n"
                                                      "2 beginbfchar <0042> <00E9> <0150> <00410301> endbfchar"));
  cases.push_back({"identity with ToUnicode",
                   b.add("<< /Type /Font /Subtype /Type0 /BaseFont /Judge /Encoding /Identity-H /DescendantFonts " +
                         std::string(kDescendant) + " /ToUnicode " + std::to_string(tu_identity) + " 0 R >>"),
                   std::string("\x00\x01\x00\x02\x00\x41\x00\x42\x00\x43\x00\x44\x00\x05\x01\x10\x01\x50\x01\xFF", 20)});
  const auto enc = b.add_stream(
      "<< /Type /CMap /CMapName /Judge-H >>",
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (Identity) /Supplement 0 >> def /CMapName /Judge-H def /CMapType 1 def\n"
      "2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange\n"
      "1 begincidrange <8140> <817E> 100 endcidrange 1 begincidchar <41> 5 endcidchar\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end");
  const auto tu_mixed = b.add_stream("<< >>", cmap("2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange\n"
                                                   "2 beginbfchar <41> <0058> <8140> <3042> endbfchar\n"
                                                   "1 beginbfrange <8141> <8150> <3044> endbfrange"));
  cases.push_back({"embedded CMap",
                   b.add("<< /Type /Font /Subtype /Type0 /BaseFont /Judge /Encoding " + std::to_string(enc) +
                         " 0 R /DescendantFonts " + std::string(kDescendant) + " /ToUnicode " +
                         std::to_string(tu_mixed) + " 0 R >>"),
                   "\x41\x81\x40\x81\x41\x81\x45"});
  const auto tu_simple = b.add_stream("<< >>", cmap("1 begincodespacerange <00> <FF> endcodespacerange\n"
                                                    "1 beginbfchar <41> <0416> endbfchar\n"
                                                    "1 beginbfrange <30> <39> <0660> endbfrange"));
  cases.push_back({"simple with ToUnicode",
                   b.add("<< /Type /Font /Subtype /TrueType /BaseFont /Arial /Encoding /WinAnsiEncoding /ToUnicode " +
                         std::to_string(tu_simple) + " 0 R >>"),
                   "A0123B\xE9\x80"});

  std::string kids;
  for (const auto& c : cases) {
    const auto content = b.add_stream("<< >>", "BT /F 10 Tf 10 100 Td <" + hex(c.shown) + "> Tj ET");
    const auto page = b.add("<< /Type /Page /Parent " + std::to_string(pages) +
                            " 0 R /MediaBox [0 0 3000 200] /Resources << /Font << /F " + std::to_string(c.font) +
                            " 0 R >> >> /Contents " + std::to_string(content) + " 0 R >>");
    kids += std::to_string(page) + " 0 R ";
  }
  b.set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  b.set(pages, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(cases.size()) + " >>");

  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "fonts.pdf", b.file());
  const auto run = folium_testing::run_tool({"mutool", "draw", "-F", "stext", "-o", "-", (dir / "fonts.pdf").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto theirs = stext_pages(run.out);
  ASSERT_EQ(theirs.size(), cases.size());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto font = b.doc.resolve(Object(folium_cos::object::ObjRef{cases[i].font, 0}));
    const auto m = fp::Metrics::from_dict(b.doc, *font->as_dict());
    std::string ours;
    for (const auto& code : m.codes(cases[i].shown)) ours += m.unicode.text(code.code).value_or("\xEF\xBF\xBD");
    EXPECT_EQ(ours, theirs[i]) << cases[i].name;
    std::string decoded;
    for (const auto& code : m.codes(cases[i].shown)) decoded += m.unicode.text(code.code).value_or("");
    EXPECT_EQ(m.decode(cases[i].shown), decoded) << cases[i].name;
  }
}
