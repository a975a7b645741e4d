// The DANFE: pages by item count, the form's value texts, the document information, and
// what outside tools make of the file.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "folium/fiscal/fill.hpp"
#include "tests/fixtures.hpp"
#include "folium/fiscal/danfe_pdf.hpp"
#include "folium/testing/tools.hpp"

namespace {

using namespace folium_fiscal::danfe_pdf;
using fiscal_fixtures::checked_file;
using fiscal_fixtures::count_of;
using fiscal_fixtures::nfe_xml;
using fiscal_fixtures::page_contents;
using fiscal_fixtures::record_of;

std::vector<std::string> danfe_pages(const NfeData& d) {
  auto pdf = generate_danfe_pdf(d);
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
  EXPECT_TRUE(pdf) << pdf.error().message();
  return pdf ? page_contents(*pdf) : std::vector<std::string>{};
}

// The literal a draw_text of `s` writes.
std::string shown(std::string_view s) { return "(" + std::string(s) + ") Tj"; }

// The counts sit on both sides of each page break: the first page takes 12 items and the second 35
// more, so 47 still fit on two pages and 48 need a third.
TEST(Danfe, PagesFollowTheItemCount) {
  const struct {
    std::size_t items;
    std::size_t pages;
  } cases[] = {{0, 1}, {12, 1}, {13, 2}, {47, 2}, {48, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    const auto pages = danfe_pages(record_of(nfe_xml(c.items)));
    ASSERT_EQ(pages.size(), c.pages);
    // The first page writes its number with a colon, "FOLHA: 1/2", and the following ones without,
    // "FOLHA 2/2".
    EXPECT_NE(pages[0].find(shown("FOLHA: 1/" + std::to_string(c.pages))), std::string::npos);
    for (std::size_t k = 2; k <= c.pages; ++k)
      EXPECT_NE(pages[k - 1].find(shown(folium_fiscal::fill("FOLHA {}/{}", k, c.pages))),
                std::string::npos);
    // Each product row carries its rule of 0.3 under it (page 1: plus nine column rules).
    std::size_t rows = 0;
    // The pattern includes the left end at 20.00, so a rule of the same width starting at another
    // x is not counted. The sum over all pages has to equal the item count, which shows that no
    // item is lost or drawn twice at a page break.
    for (const auto& p : pages) rows += count_of(p, "0.30 w 0 0 0 RG 20.00 ");
    EXPECT_EQ(rows, c.items);
  }
  // The thirteenth item alone on page 2, its row unstriped; page 1's even rows striped.
  const auto pages = danfe_pages(record_of(nfe_xml(13)));
  EXPECT_NE(pages[1].find(shown("P13")), std::string::npos);
  EXPECT_EQ(pages[1].find("0.98 0.98 0.99 rg"), std::string::npos);
  // Twelve rows on the first page, every second one striped, make six.
  EXPECT_EQ(count_of(pages[0], "0.98 0.98 0.99 rg"), 6u);
}

TEST(Danfe, ValueTextsOfTheForm) {
  NfeData d;
  const auto empty = danfe_pages(d)[0];
  // The page holds WinAnsi bytes, not UTF-8, so the expected texts spell them out: \xba is º, \xc9
  // is É, \x97 the em dash and \x85 the ellipsis.
  EXPECT_NE(empty.find(shown("N\xba 000.000")), std::string::npos);
  EXPECT_NE(empty.find(shown("S\xc9RIE: 1")), std::string::npos);
  EXPECT_NE(empty.find(shown("Chave de Acesso: \x97")), std::string::npos);
  // An amount that is missing shows as zero with two decimals, not as an empty place.
  EXPECT_NE(empty.find("Tm (0,00) Tj"), std::string::npos);

  // The spaces around the number have to be gone from the page.
  d.number = " 123 ";
  d.operation_type = "0";
  // The decimal point becomes a comma and the digits stay as given: no thousands separator in
  // 1234,56 and no padding in 10,5.
  d.icms_base = "1234.56";
  d.freight_value = "10.5";
  d.products_total = "  ";
  // Ten decimals in the unit value have to reach the page unrounded.
  d.items.push_back({"1", "C", "D", "N", "F", "UN", "2.5", "1.0000000000", "3"});
  const auto page = danfe_pages(d)[0];
  EXPECT_NE(page.find(shown("N\xba 123")), std::string::npos);
  // The position is part of the search, since a lone (0) could also come from another place on the
  // page.
  EXPECT_NE(page.find("323.00 723.00 Tm (0) Tj"), std::string::npos);
  EXPECT_NE(page.find(shown("1234,56")), std::string::npos);
  EXPECT_NE(page.find(shown("10,5")), std::string::npos);
  EXPECT_NE(page.find(shown("1,0000000000")), std::string::npos);
  EXPECT_NE(page.find("363.00 "), std::string::npos);
  EXPECT_NE(page.find(shown("2,5")), std::string::npos);

  // Only the exact text "0" shows as 0. Another digit, a doubled zero and an empty field all show
  // as 1.
  for (const char* type : {"1", "2", "00", ""}) {
    d.operation_type = type;
    EXPECT_NE(danfe_pages(d)[0].find("323.00 723.00 Tm (1) Tj"), std::string::npos) << type;
  }
}

TEST(Danfe, LongNamesAreCutPerPlaceAndKeptWholeInTheAuthor) {
  NfeData d;
  d.issuer_name = std::string(60, 'A');
  // One item more than the first page takes, so that the second page with its own heading exists.
  d.items.resize(13);
  auto pdf = generate_danfe_pdf(d);
  ASSERT_TRUE(pdf);
  const auto pages = page_contents(*pdf);
  const std::string a = "A";
  // The limits count the ellipsis: 48 characters in the receipt line, 34 in the next place on page
  // 1 and 45 on page 2, each showing one letter fewer.
  EXPECT_NE(pages[0].find("RECEBEMOS DE " + std::string(47, 'A') + "\x85 OS"), std::string::npos);
  EXPECT_NE(pages[0].find(shown(std::string(33, 'A') + "\x85")), std::string::npos);
  EXPECT_NE(pages[1].find(shown(std::string(44, 'A') + "\x85")), std::string::npos);

  // The information dictionary is read by opening the finished file again, so this also shows that
  // the written trailer leads to it.
  auto doc = folium_cos::document::Document::open(folium_cos::bytes::make_buffer(*pdf));
  ASSERT_TRUE(doc);
  const auto info = doc->dict(*doc->get(doc->trailer.reference("Info")->num));
  ASSERT_TRUE(info);
  // The name is cut for drawing only; the record's full 60 letters go into the document
  // information.
  EXPECT_EQ(info->get("Author")->as_string()->to_text(), d.issuer_name);
  // The record has no number, so the title says S/N in its place.
  EXPECT_EQ(info->get("Title")->as_string()->to_text(), "DANFE - NF-e Nº S/N");
  EXPECT_EQ(info->get("Creator")->as_string()->to_text(), "Quire - Visualizador Fiscal");
  EXPECT_EQ(info->get("Producer")->as_string()->to_text(), "Quire");
}

TEST(Danfe, BarsAdditionalDataAndStatus) {
  NfeData d = record_of(nfe_xml(1));
  d.complementary_info = std::string(1000, 'x').replace(0, 0, "");
  // A space at every tenth place makes a hundred words of nine letters, which gives the wrapping
  // places to break and far more text than the box can show.
  for (std::size_t i = 0; i < 1000; i += 10) d.complementary_info[i] = ' ';
  // Emptied so that the lines looked for below come from the complementary text alone.
  d.fiscal_info = "";
  const auto page = danfe_pages(d)[0];
  // Counts whatever is written with 738.00 as a coordinate, so anything else drawn at that height
  // would change the number.
  EXPECT_EQ(count_of(page, " 738.00 "), 62u);
  // Checks that black is set directly before a bar, so that the bars do not take over the colour
  // of earlier drawing. This bar is 2 points wide and 26 high.
  EXPECT_NE(page.find("0 0 0 rg\n357.00 738.00 2.00 26.00 re f\n"), std::string::npos);
  // Five wrapped lines, no sixth.
  EXPECT_NE(page.find("26.00 34.00 Tm"), std::string::npos);
  // Lines are 9 points apart, so a sixth would stand at 34 - 9 = 25.
  EXPECT_EQ(page.find("26.00 25.00 Tm"), std::string::npos);
  EXPECT_NE(page.find(shown(std::string(portal_address()) + " ou no site da Sefaz Autorizadora")),
            std::string::npos);
  // The 44 digits appear as eleven groups of four, the form that formatar_chave_acesso gives.
  EXPECT_NE(page.find(shown("3524 0112 3456 7800 0190 5500 1000 0012 3410 0001 2345")),
            std::string::npos);
}

// A processed invoice as an authority returns it: the invoice and its protocol.
std::string authorised_xml(std::string_view protocol) {
  // {0} is the key and {1} the protocol element, placed beside the invoice inside nfeProc. An
  // empty protocol gives an invoice that no authority has answered.
  return folium_fiscal::fill(
      "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe>"
      "<infNFe Id=\"NFe{0}\" versao=\"4.00\"><ide><natOp>Venda</natOp><serie>1</serie>"
      "<nNF>77</nNF><dhEmi>2024-12-10T14:30:00-03:00</dhEmi>"
      "<dhSaiEnt>2024-12-11T08:15:30-03:00</dhSaiEnt><tpNF>1</tpNF></ide>"
      "<emit><CNPJ>11222333000181</CNPJ><xNome>Loja Exemplo</xNome><enderEmit><xLgr>Rua A</xLgr>"
      "<nro>1</nro><xBairro>Centro</xBairro><xMun>S\xc3\xa3o Paulo</xMun><UF>SP</UF></enderEmit>"
      "<IE>111</IE></emit><dest><CPF>12345678909</CPF><xNome>Maria</xNome><enderDest>"
      "<xLgr>Av. Paulista</xLgr><nro>1000</nro><xBairro>Bela Vista</xBairro>"
      "<xMun>S\xc3\xa3o Paulo</xMun><UF>SP</UF><CEP>01310200</CEP><fone>1133334444</fone>"
      "</enderDest></dest><det nItem=\"1\"><prod><cProd>A1</cProd><xProd>Caneta</xProd>"
      "<NCM>96081000</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom>"
      "<vUnCom>57.00</vUnCom><vProd>114.00</vProd></prod></det><total><ICMSTot>"
      "<vProd>114.00</vProd><vNF>114.00</vNF></ICMSTot></total></infNFe></NFe>{1}</nfeProc>",
      fiscal_fixtures::kKey44, protocol);
}

TEST(Danfe, ProtocolRecipientAndDatesAsTheReaderWritesThem) {
  const std::string protocol =
      "<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><chNFe>x</chNFe>"
      "<dhRecbto>2024-12-10T14:31:02-03:00</dhRecbto><nProt>135240000123456</nProt>"
      "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
  const NfeData d = record_of(authorised_xml(protocol));
  // The record keeps the texts as the XML has them, dates with their zone and the postal code
  // without a hyphen. Masks and date order are applied when drawing, which the second half of the
  // test checks.
  EXPECT_EQ(d.protocol_number, "135240000123456");
  EXPECT_EQ(d.protocol_received, "2024-12-10T14:31:02-03:00");
  EXPECT_EQ(d.recipient_district, "Bela Vista");
  EXPECT_EQ(d.recipient_postal_code, "01310200");
  EXPECT_EQ(d.recipient_phone, "1133334444");
  EXPECT_EQ(d.exit_date_time, "2024-12-11T08:15:30-03:00");
  const std::string page = danfe_pages(d)[0];
  // The protocol shows once, in its cell; the key block says the authority's status.
  EXPECT_EQ(d.protocol_status, "Autorizado o uso da NF-e");
  // Searches for the complete literal and counts it, so a second copy elsewhere on the page fails
  // as well as a missing one.
  EXPECT_EQ(count_of(page, shown("135240000123456 - 10/12/2024 14:31:02")), 1u) << page;
  EXPECT_EQ(count_of(page, shown("Autorizado o uso da NF-e")), 1u) << page;
  // The masked forms: 01310200 becomes 01310-200, the fourteen digits 11222333000181 become
  // 11.222.333/0001-81 and the eleven of the recipient 123.456.789-09. The phone number stays as
  // it is.
  for (const char* value : {"Bela Vista", "01310-200", "1133334444", "10/12/2024", "11/12/2024",
                            "08:15:30", "11.222.333/0001-81", "CNPJ/CPF: 11.222.333/0001-81",
                            "123.456.789-09", "2,0000", "57,00", "114,00"})
    EXPECT_NE(page.find(shown(value)), std::string::npos) << value;
  // No date may reach the page in the order the XML uses.
  EXPECT_EQ(page.find("2024-12-10"), std::string::npos);

  // No protocol in the file: the em dash in the cell and for the status, never an empty
  // place; without an
  // exit date the exit cell keeps the issue date and the hour stays empty.
  NfeData bare = record_of(authorised_xml(""));
  // With this field cleared, the issue date has to appear twice: in its own cell and in the exit
  // cell.
  bare.exit_date_time.clear();
  const std::string unsent = danfe_pages(bare)[0];
  // A literal that is nothing but the dash is counted, so a dash inside a longer text does not add
  // to the two.
  EXPECT_EQ(count_of(unsent, shown("\x97")), 2u) << unsent;
  EXPECT_EQ(count_of(unsent, shown("10/12/2024")), 2u);
  // Only one of the two: it stands alone, once; a protocol without the authority's words
  // leaves the status a dash.
  bare.protocol_number = "135240000123456";
  // Without a time of receipt the number stands without the " - " that would join them.
  EXPECT_EQ(count_of(danfe_pages(bare)[0], shown("135240000123456")), 1u);
  // The protocol cell is now filled, which leaves the dash of the status.
  EXPECT_EQ(count_of(danfe_pages(bare)[0], shown("\x97")), 1u);
}

// Reads the file with an independent tool, which has to find its way through the fonts and their
// encoding; the test above looks at the raw page contents.
TEST(Danfe, PdftotextReadsTheProtocolAndTheMaskedValues) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const std::string protocol =
      "<protNFe versao=\"4.00\"><infProt><dhRecbto>2024-12-10T14:31:02-03:00</dhRecbto>"
      "<nProt>135240000123456</nProt></infProt></protNFe>";
  auto pdf = generate_danfe_pdf(record_of(authorised_xml(protocol)));
  ASSERT_TRUE(pdf);
  folium_testing::TempDir dir;
  const auto file = dir / "danfe.pdf";
  folium_testing::write_file(file, std::string(pdf->begin(), pdf->end()));
  // The final "-" sends the text to standard output, and -layout keeps texts that share a line on
  // the page together.
  const auto text = folium_testing::run_tool({"pdftotext", "-layout", file.string(), "-"}).out;
  for (const char* shown_text : {"135240000123456 - 10/12/2024 14:31:02", "01310-200", "10/12/2024",
                                 "11.222.333/0001-81", "123.456.789-09", "Bela Vista"})
    EXPECT_NE(text.find(shown_text), std::string::npos) << shown_text << "\n" << text;
}

// Where pdftotext, which measures with the fonts' own metrics, finds the right edge of the
// word starting with `start`; nothing when there is none.
std::optional<double> right_edge(const std::string& bbox, std::string_view start) {
  // In the tool's output a word follows the ">" that closes its opening tag, so this matches the
  // beginning of a word and not its middle.
  const std::string open = ">" + std::string(start);
  const auto at = bbox.find(open);
  if (at == std::string::npos) return std::nullopt;
  // Goes back from the word to its own tag and takes the xMax from there. One found after the word
  // would belong to a later tag, hence the check against at.
  const auto tag = bbox.rfind("<word ", at);
  const auto x_max = bbox.find("xMax=\"", tag);
  if (tag == std::string::npos || x_max == std::string::npos || x_max > at) return std::nullopt;
  // Skips the six characters of xMax=" and lets stod stop at the closing quote.
  return std::stod(bbox.substr(x_max + 6));
}

// Gives each field a value much too long for its cell and measures where it ends. The check does
// not rest on the width tables in primitives.cpp, so an error in them can show here.
TEST(Danfe, NoValueRunsPastItsCell) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  NfeData d;
  // Each value opens with a word of its own, by which it is found again, and has no spaces, so
  // that the tool reports it as one word. W and M are among the widest letters.
  d.issuer_name = "ISSUER" + std::string(28, 'W');
  d.recipient_name = "RNAME" + std::string(55, 'W');
  d.recipient_tax_id = "TAXID" + std::string(30, 'M');
  d.recipient_district = "DISTRICT" + std::string(30, 'M');
  d.recipient_postal_code = "POSTAL" + std::string(20, '9');
  d.recipient_phone = "PHONE" + std::string(20, '9');
  d.recipient_state_registration = "REGISTRATION" + std::string(40, '8');
  d.protocol_number = "PROTOCOL" + std::string(60, '1');
  d.invoice_total = "TOTAL" + std::string(30, '9');
  // Two hundred W take about 755 points even at size 4, more than the page is wide, so making the
  // text smaller is not enough and it has to be cut.
  d.operation_nature = "NATURE" + std::string(200, 'W');
  NfeItem item;
  item.quantity = "QTY" + std::string(20, '9');
  item.unit_value = "UNIT" + std::string(20, '9');
  item.total_value = "TOT" + std::string(20, '9');
  item.ncm = "NCM" + std::string(20, '9');
  item.description = "DESC" + std::string(30, 'W');
  d.items = {item};
  auto pdf = generate_danfe_pdf(d);
  ASSERT_TRUE(pdf);
  folium_testing::TempDir dir;
  const auto file = dir / "danfe.pdf";
  folium_testing::write_file(file, std::string(pdf->begin(), pdf->end()));
  const auto bbox = folium_testing::run_tool({"pdftotext", "-bbox", file.string(), "-"}).out;
  // The search texts include the first filler character, as in "TOTAL9", so that a label with the
  // same word on the form is not measured instead.
  const struct {
    const char* start;
    double right;  // the box's right edge
  } cells[] = {
      {"ISSUERW", 250},   {"RNAMEW", 365},    {"TAXIDM", 495},    {"DISTRICTM", 410},
      {"POSTAL9", 495},   {"PHONE9", 300},    {"REGISTRATION8", 495}, {"PROTOCOL1", 575.28},
      {"TOTAL9", 575.28}, {"NATUREW", 355},   {"QTY9", 395},      {"UNIT9", 450},
      {"TOT9", 515},      {"NCM9", 305},      {"DESCW", 260},
  };
  for (const auto& cell : cells) {
    const auto edge = right_edge(bbox, cell.start);
    // ASSERT, because the edge is dereferenced next; the start of the tool's output is added to
    // show what was found.
    ASSERT_TRUE(edge) << cell.start << "\n" << bbox.substr(0, 3000);
    EXPECT_LE(*edge, cell.right) << cell.start;
  }
}

TEST(Danfe, OutsideToolsAcceptTheFile) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdfinfo");
  FOLIUM_REQUIRE_TOOL("pdffonts");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("mutool");
  // Twenty items need two pages, so the page count and the second page's heading are covered too.
  auto pdf = generate_danfe_pdf(record_of(nfe_xml(20)));
  ASSERT_TRUE(pdf);
  folium_testing::TempDir dir;
  const auto file = checked_file(*pdf, dir, "danfe.pdf");
  const auto info = folium_testing::run_tool({"pdfinfo", file.string()});
  const auto pages_at = info.out.find("Pages:");
  ASSERT_NE(pages_at, std::string::npos) << info.out;
  // Takes two characters after the padding, the digit and the line end, so that 20 pages would not
  // pass as 2.
  EXPECT_EQ(info.out.substr(info.out.find_first_not_of(' ', pages_at + 6), 2), "2\n") << info.out;
  EXPECT_NE(info.out.find("595.28 x 841.89 pts (A4)"), std::string::npos) << info.out;
  const auto fonts = folium_testing::run_tool({"pdffonts", file.string()});
  // The space after each name keeps "Helvetica " from matching the Helvetica-Bold line, and the
  // line break put before it in the search ties it to the start of a line.
  for (const char* font : {"Helvetica ", "Helvetica-Bold "}) {
    const auto at = fonts.out.find(std::string("\n") + font);
    ASSERT_NE(at, std::string::npos) << fonts.out;
    // Cuts out that font's line alone, so the type and encoding of one font cannot vouch for the
    // other.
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
  // Here the é is UTF-8, as the tool writes it, although the page holds the single WinAnsi byte.
  EXPECT_NE(text.out.find("Comércio Exemplo Ltda"), std::string::npos);
  const auto png = dir / "page1.png";
  // Renders page 1 only, as the last argument says.
  const auto draw =
      folium_testing::run_tool({"mutool", "draw", "-o", png.string(), file.string(), "1"});
  EXPECT_EQ(draw.exit_code, 0) << draw.err;
  // An exit code of 0 does not show that anything was drawn, so the image must also have a certain
  // size.
  EXPECT_GT(std::filesystem::file_size(png), 10000u);
}

}  // namespace
