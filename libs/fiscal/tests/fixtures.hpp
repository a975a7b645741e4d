#pragma once
// Small invoices written in the tests, and the page contents of a generated file read
// back through the object layer.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "folium/fiscal/fill.hpp"
#include "folium/cos/document.hpp"
#include "folium/fiscal/invoice.hpp"
#include "folium/testing/tools.hpp"

namespace fiscal_fixtures {

inline const std::string kKey44 = "35240112345678000190550010000012341000012345";

// An NF-e with `items` product lines (the i-th with code Pi and value i.50).
inline std::string nfe_xml(std::size_t items, std::string_view number = "1234") {
  std::string det;
  for (std::size_t i = 1; i <= items; ++i)
    det += folium_fiscal::fill(
        "<det nItem=\"{0}\"><prod><cProd>P{0}</cProd><xProd>Produto {0}</xProd><NCM>12345678</NCM>"
        "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>{0}.50</vUnCom>"
        "<vProd>{0}.50</vProd></prod></det>",
        i);
  return folium_fiscal::fill(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe>"
      "<infNFe Id=\"NFe{0}\" versao=\"4.00\"><ide><natOp>Venda de "
      "mercadoria</natOp><serie>1</serie>"
      "<nNF>{1}</nNF><dhEmi>2024-01-15T10:30:00-03:00</dhEmi><tpNF>1</tpNF></ide>"
      "<emit><CNPJ>12345678000190</CNPJ><xNome>Comércio Exemplo Ltda</xNome><xFant>Exemplo</xFant>"
      "<enderEmit><xLgr>Rua das Flores</xLgr><nro>100</nro><xBairro>Centro</xBairro>"
      "<xMun>São Paulo</xMun><UF>SP</UF></enderEmit><IE>123456789</IE></emit>"
      "<dest><CPF>12345678909</CPF><xNome>João da Silva</xNome><enderDest><xLgr>Av. Brasil</xLgr>"
      "<nro>5</nro><xBairro>Jardim</xBairro><xMun>Campinas</xMun><UF>SP</UF></enderDest></dest>"
      "{2}<total><ICMSTot><vBC>100.00</vBC><vICMS>18.00</vICMS><vProd>1234.56</vProd>"
      "<vFrete>10.5</vFrete><vSeg>0</vSeg><vDesc> </vDesc><vIPI>0.00</vIPI><vPIS>1.00</vPIS>"
      "<vCOFINS>2.00</vCOFINS><vNF>1234.56</vNF></ICMSTot></total>"
      "<infAdic><infCpl>Documento emitido por ME</infCpl></infAdic></infNFe></NFe>"
      "<protNFe versao=\"4.00\"><infProt><chNFe>{0}</chNFe><nProt>135240000000001</nProt>"
      "</infProt></protNFe></nfeProc>",
      kKey44, number, det);
}

// The record `load` reads from `xml`.
inline folium_fiscal::xml_viewer::NfeData record_of(std::string_view xml) {
  folium_fiscal::xml_viewer::XmlViewerState state;
  state.load("nota.xml", xml);
  return state.nfe.value_or(folium_fiscal::xml_viewer::NfeData{});
}

// The decoded content stream of every page, in page order.
inline std::vector<std::string> page_contents(const std::vector<std::uint8_t>& pdf) {
  using folium_cos::document::Document;
  std::vector<std::string> pages;
  auto doc = Document::open(folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf)));
  if (!doc) return pages;
  const auto catalog = doc->dict(*doc->get(doc->root()->num));
  const auto tree = doc->dict(*doc->get(catalog->reference("Pages")->num));
  for (const auto& kid : *tree->get("Kids")->as_array()) {
    const auto page = doc->dict(*doc->get(kid.as_ref()->num));
    const auto contents = doc->get(page->reference("Contents")->num);
    const auto data = contents->as_stream()->decoded();
    pages.emplace_back(data->begin(), data->end());
  }
  return pages;
}

inline std::size_t count_of(std::string_view haystack, std::string_view needle) {
  std::size_t n = 0;
  for (auto at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + needle.size()))
    ++n;
  return n;
}

// `pdf` written to `name` in `dir` for the outside tools, once qpdf's check has passed it
// (a failure of the test when it does not); the file's path.
inline std::filesystem::path checked_file(const std::vector<std::uint8_t>& pdf,
                                          const folium_testing::TempDir& dir,
                                          std::string_view name) {
  const auto file = dir / name;
  folium_testing::write_file(file, std::string(pdf.begin(), pdf.end()));
  const auto check = folium_testing::run_tool({"qpdf", "--check", file.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  return file;
}

}  // namespace fiscal_fixtures
