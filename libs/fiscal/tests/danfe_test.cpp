// The DANFE: pages by item count, the form's value texts, the document information, and
// what outside tools make of the file.

#include <gtest/gtest.h>

#include "folium/fiscal/fill.hpp"
#include "fixtures.hpp"
#include "folium/fiscal/danfe_pdf.hpp"
#include "folium/testing/tools.hpp"

namespace {

using namespace folium_fiscal::danfe_pdf;
using fiscal_fixtures::count_of;
using fiscal_fixtures::nfe_xml;
using fiscal_fixtures::page_contents;
using fiscal_fixtures::record_of;

std::vector<std::string> danfe_pages(const NfeData& d) {
  auto pdf = generate_danfe_pdf(d);
  EXPECT_TRUE(pdf) << pdf.error().message();
  return pdf ? page_contents(*pdf) : std::vector<std::string>{};
}

// The literal a draw_text of `s` writes.
std::string shown(std::string_view s) { return "(" + std::string(s) + ") Tj"; }

TEST(Danfe, PagesFollowTheItemCount) {
  const struct {
    std::size_t items;
    std::size_t pages;
  } cases[] = {{0, 1}, {12, 1}, {13, 2}, {47, 2}, {48, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    const auto pages = danfe_pages(record_of(nfe_xml(c.items)));
    ASSERT_EQ(pages.size(), c.pages);
    EXPECT_NE(pages[0].find(shown("FOLHA: 1/" + std::to_string(c.pages))), std::string::npos);
    for (std::size_t k = 2; k <= c.pages; ++k)
      EXPECT_NE(pages[k - 1].find(shown(folium_fiscal::fill("FOLHA {}/{}", k, c.pages))),
                std::string::npos);
    // Each product row carries its rule of 0.3 under it (page 1: plus nine column rules).
    std::size_t rows = 0;
    for (const auto& p : pages) rows += count_of(p, "0.30 w 0 0 0 RG 20.00 ");
    EXPECT_EQ(rows, c.items);
  }
  // The thirteenth item alone on page 2, its row unstriped; page 1's even rows striped.
  const auto pages = danfe_pages(record_of(nfe_xml(13)));
  EXPECT_NE(pages[1].find(shown("P13")), std::string::npos);
  EXPECT_EQ(pages[1].find("0.98 0.98 0.99 rg"), std::string::npos);
  EXPECT_EQ(count_of(pages[0], "0.98 0.98 0.99 rg"), 6u);
}

TEST(Danfe, ValueTextsOfTheForm) {
  NfeData d;
  const auto empty = danfe_pages(d)[0];
  EXPECT_NE(empty.find(shown("N\xba 000.000")), std::string::npos);
  EXPECT_NE(empty.find(shown("S\xc9RIE: 1")), std::string::npos);
  EXPECT_NE(empty.find(shown("Chave de Acesso: \x97")), std::string::npos);
  EXPECT_NE(empty.find("Tm (0,00) Tj"), std::string::npos);

  d.number = " 123 ";
  d.operation_type = "0";
  d.icms_base = "1234.56";
  d.freight_value = "10.5";
  d.products_total = "  ";
  d.items.push_back({"1", "C", "D", "N", "F", "UN", "2.5", "1.0000000000", "3"});
  const auto page = danfe_pages(d)[0];
  EXPECT_NE(page.find(shown("N\xba 123")), std::string::npos);
  EXPECT_NE(page.find("323.00 723.00 Tm (0) Tj"), std::string::npos);
  EXPECT_NE(page.find(shown("1234,56")), std::string::npos);
  EXPECT_NE(page.find(shown("10,5")), std::string::npos);
  EXPECT_NE(page.find(shown("1,0000000000")), std::string::npos);
  EXPECT_NE(page.find("363.00 "), std::string::npos);
  EXPECT_NE(page.find(shown("2.5")), std::string::npos);

  for (const char* type : {"1", "2", "00", ""}) {
    d.operation_type = type;
    EXPECT_NE(danfe_pages(d)[0].find("323.00 723.00 Tm (1) Tj"), std::string::npos) << type;
  }
}

TEST(Danfe, LongNamesAreCutPerPlaceAndKeptWholeInTheAuthor) {
  NfeData d;
  d.issuer_name = std::string(60, 'A');
  d.items.resize(13);
  auto pdf = generate_danfe_pdf(d);
  ASSERT_TRUE(pdf);
  const auto pages = page_contents(*pdf);
  const std::string a = "A";
  EXPECT_NE(pages[0].find("RECEBEMOS DE " + std::string(47, 'A') + "\x85 OS"), std::string::npos);
  EXPECT_NE(pages[0].find(shown(std::string(33, 'A') + "\x85")), std::string::npos);
  EXPECT_NE(pages[1].find(shown(std::string(44, 'A') + "\x85")), std::string::npos);

  auto doc = folium_cos::document::Document::open(folium_cos::bytes::make_buffer(*pdf));
  ASSERT_TRUE(doc);
  const auto info = doc->dict(*doc->get(doc->trailer.reference("Info")->num));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->get("Author")->as_string()->to_text(), d.issuer_name);
  EXPECT_EQ(info->get("Title")->as_string()->to_text(), "DANFE - NF-e Nº S/N");
  EXPECT_EQ(info->get("Creator")->as_string()->to_text(), "Quire - Visualizador Fiscal");
  EXPECT_EQ(info->get("Producer")->as_string()->to_text(), "Quire");
}

TEST(Danfe, BarsAdditionalDataAndStatus) {
  NfeData d = record_of(nfe_xml(1));
  d.complementary_info = std::string(1000, 'x').replace(0, 0, "");
  for (std::size_t i = 0; i < 1000; i += 10) d.complementary_info[i] = ' ';
  d.fiscal_info = "";
  const auto page = danfe_pages(d)[0];
  EXPECT_EQ(count_of(page, " 738.00 "), 62u);
  EXPECT_NE(page.find("0 0 0 rg\n357.00 738.00 2.00 26.00 re f\n"), std::string::npos);
  // Five wrapped lines, no sixth.
  EXPECT_NE(page.find("26.00 34.00 Tm"), std::string::npos);
  EXPECT_EQ(page.find("26.00 25.00 Tm"), std::string::npos);
  EXPECT_NE(page.find(shown(std::string(portal_address()) + " ou no site da Sefaz Autorizadora")),
            std::string::npos);
  EXPECT_NE(page.find(shown("3524 0112 3456 7800 0190 5500 1000 0012 3410 0001 2345")),
            std::string::npos);
}

TEST(Danfe, OutsideToolsAcceptTheFile) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdfinfo");
  FOLIUM_REQUIRE_TOOL("pdffonts");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("mutool");
  auto pdf = generate_danfe_pdf(record_of(nfe_xml(20)));
  ASSERT_TRUE(pdf);
  folium_testing::TempDir dir;
  const auto file = dir / "danfe.pdf";
  folium_testing::write_file(file, std::string(pdf->begin(), pdf->end()));

  const auto check = folium_testing::run_tool({"qpdf", "--check", file.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  const auto info = folium_testing::run_tool({"pdfinfo", file.string()});
  const auto pages_at = info.out.find("Pages:");
  ASSERT_NE(pages_at, std::string::npos) << info.out;
  EXPECT_EQ(info.out.substr(info.out.find_first_not_of(' ', pages_at + 6), 2), "2\n") << info.out;
  EXPECT_NE(info.out.find("595.28 x 841.89 pts (A4)"), std::string::npos) << info.out;
  const auto fonts = folium_testing::run_tool({"pdffonts", file.string()});
  for (const char* font : {"Helvetica ", "Helvetica-Bold "}) {
    const auto at = fonts.out.find(std::string("\n") + font);
    ASSERT_NE(at, std::string::npos) << fonts.out;
    const std::string line = fonts.out.substr(at + 1, fonts.out.find('\n', at + 1) - at - 1);
    EXPECT_NE(line.find("Type 1"), std::string::npos) << line;
    EXPECT_NE(line.find("WinAnsi"), std::string::npos) << line;
  }
  const auto text = folium_testing::run_tool({"pdftotext", "-layout", file.string(), "-"});
  EXPECT_NE(text.out.find("DANFE"), std::string::npos);
  EXPECT_NE(text.out.find("3524 0112 3456 7800 0190 5500 1000 0012 3410 0001 2345"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("FOLHA: 1/2"), std::string::npos);
  EXPECT_NE(text.out.find("FOLHA 2/2"), std::string::npos);
  EXPECT_NE(text.out.find("Comércio Exemplo Ltda"), std::string::npos);
  const auto png = dir / "page1.png";
  const auto draw =
      folium_testing::run_tool({"mutool", "draw", "-o", png.string(), file.string(), "1"});
  EXPECT_EQ(draw.exit_code, 0) << draw.err;
  EXPECT_GT(std::filesystem::file_size(png), 10000u);
}

}  // namespace
