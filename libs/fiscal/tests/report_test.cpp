// The generic XML report: which elements make rows, how they are cut, and pages of 38.

#include <gtest/gtest.h>

#include "folium/fiscal/fill.hpp"
#include "tests/fixtures.hpp"
#include "folium/fiscal/danfe_pdf.hpp"
#include "folium/testing/tools.hpp"

namespace {

using namespace folium_fiscal::danfe_pdf;
using fiscal_fixtures::checked_file;
using fiscal_fixtures::count_of;
using fiscal_fixtures::page_contents;

// Generates a report and returns the decoded content of each page. A failure is recorded against
// the running test and gives an empty list, so callers check the page count before they index it.
// The error is read only when the expectation fails.
std::vector<std::string> report_pages(std::string_view xml, std::string_view name = "dados.xml") {
  auto pdf = generate_generic_xml_report(name, xml);
  EXPECT_TRUE(pdf) << pdf.error().message();
  return pdf ? page_contents(*pdf) : std::vector<std::string>{};
}

// Makes exactly `n` rows holding 0 to n-1; the root adds none, having neither attributes nor text
// of its own.
std::string rows_xml(std::size_t n) {
  std::string xml = "<r>";
  for (std::size_t i = 0; i < n; ++i) xml += folium_fiscal::fill("<v>{}</v>", i);
  return xml + "</r>";
}

// Two elements qualify: `inner` by its attributes and `t` by its text. Namespace declarations do
// not count as attributes, blank text does not count as text, and text that follows a child
// element is not taken, which rules out `mixed`.
TEST(XmlReport, RowsAreElementsWithTextOrAttributes) {
  const auto pages = report_pages(
      "<r xmlns=\"urn:a\" xmlns:p=\"urn:p\"><box><inner a=\"1\" p:b=\"2\"/></box>"
      "<p:t>texto</p:t><blank>  </blank><mixed><x/>depois</mixed><!-- c --></r>");
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  // The number of rows is printed at this fixed place in the heading, so the position tells it
  // apart from a "2" in the table.
  EXPECT_NE(p.find("450.00 777.00 Tm (2) Tj"), std::string::npos);
  EXPECT_NE(p.find("(inner) Tj"), std::string::npos);
  EXPECT_NE(p.find("(@a=1, @b=2) Tj"), std::string::npos);
  EXPECT_NE(p.find("(t) Tj"), std::string::npos);
  EXPECT_NE(p.find("(texto) Tj"), std::string::npos);
  for (const char* left_out : {"(box) Tj", "(blank) Tj", "(mixed) Tj", "(r) Tj", "urn:"})
    EXPECT_EQ(p.find(left_out), std::string::npos) << left_out;
}

// Unreadable input is not a failure for the report: the generator still returns a PDF, with one
// page, a count of 0 and the file name, whose parentheses are escaped.
TEST(XmlReport, TextThatDoesNotParseGivesAnEmptyReport) {
  for (const char* xml : {"", "not xml", "<!DOCTYPE a><a>x</a>", "<a><b>"}) {
    SCOPED_TRACE(xml);
    const auto pages = report_pages(xml, "ruim (1).xml");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("450.00 777.00 Tm (0) Tj"), std::string::npos);
    EXPECT_NE(pages[0].find("(ruim \\(1\\).xml) Tj"), std::string::npos);
    // The frame around the header row alone.
    EXPECT_NE(pages[0].find("0.50 w 0 0 0 RG 20.00 745.00 555.28 16.00 re S\n"), std::string::npos);
  }
}

// A full page holds the 16-high header and 38 rows of 18, which makes the 700 of the frame; its
// top is at 761, as in an empty report. Row 39 opens a second page.
TEST(XmlReport, PagesOf38RowsStripedFromTheSecond) {
  ASSERT_EQ(report_pages(rows_xml(38)).size(), 1u);
  const auto pages = report_pages(rows_xml(39));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("(P\xe1gina 1 / 2) Tj"), std::string::npos);
  EXPECT_NE(pages[1].find("(P\xe1gina 2 / 2) Tj"), std::string::npos);
  // Every second row is striped, so 38 rows give 19 bands, and the single row on page two has
  // none.
  EXPECT_EQ(count_of(pages[0], "0.97 0.97 0.98 rg"), 19u);
  EXPECT_EQ(count_of(pages[1], "0.97 0.97 0.98 rg"), 0u);
  EXPECT_NE(pages[0].find("0.50 w 0 0 0 RG 20.00 61.00 555.28 700.00 re S"), std::string::npos);
  EXPECT_NE(pages[1].find("(38) Tj"), std::string::npos);
}

// The limits are 24 characters for tags, 42 for values and 30 for attributes, ellipsis included.
// Texts at the limit stay whole, while one character more costs two: 25 letters become 23 and the
// ellipsis, which is the byte 0x85 in WinAnsi.
TEST(XmlReport, TextsAreCutPerColumn) {
  const std::string tag25(25, 't');
  const std::string tag24(24, 'u');
  const std::string v42(42, 'v');
  const std::string v43(43, 'w');
  const auto p =
      report_pages(folium_fiscal::fill("<r><{0}>x</{0}><{1}>x</{1}><a>{2}</a><b>{3}</b>"
                                       "<c k=\"{4}\"/></r>",
                                       tag25, tag24, v42, v43, std::string(37, 'k')))[0];
  EXPECT_NE(p.find("(" + tag25.substr(0, 23) + "\x85) Tj"), std::string::npos);
  EXPECT_NE(p.find("(" + tag24 + ") Tj"), std::string::npos);
  EXPECT_NE(p.find("(" + v42 + ") Tj"), std::string::npos);
  EXPECT_NE(p.find("(" + v43.substr(0, 41) + "\x85) Tj"), std::string::npos);
  // "@k=" and 37 letters are 40 characters: 29 and the ellipsis.
  EXPECT_NE(p.find("(@k=" + std::string(26, 'k') + "\x85) Tj"), std::string::npos);
}

// Uses 39 rows so that the file has two pages and the page tree is exercised. The structure check
// runs before the text is extracted.
TEST(XmlReport, OutsideToolsAcceptTheFile) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  auto pdf = generate_generic_xml_report("dados.xml", rows_xml(39));
  ASSERT_TRUE(pdf);
  folium_testing::TempDir dir;
  const auto file = checked_file(*pdf, dir, "r.pdf");
  const auto text = folium_testing::run_tool({"pdftotext", "-layout", file.string(), "-"});
  // The accents come back as UTF-8, which shows that the bytes written and the encoding declared
  // for the fonts agree.
  EXPECT_NE(text.out.find("RELATÓRIO DE DADOS ESTRUTURADOS XML"), std::string::npos);
  EXPECT_NE(text.out.find("Página 2 / 2"), std::string::npos) << text.out;
}

}  // namespace
