// Reading fiscal XML into the viewer's state: the key's prefixes, the fall-backs of each
// field, envelopes, batches, CT-e, prefixed names, parse failures and document type
// declarations.

#include <gtest/gtest.h>

#include <string>

#include "folium/fiscal/fill.hpp"
#include "tests/fixtures.hpp"
#include "folium/fiscal/invoice.hpp"

namespace {

using fiscal_fixtures::kKey44;
using fiscal_fixtures::nfe_xml;
using fiscal_fixtures::record_of;
using folium_fiscal::xml_viewer::NfeData;
using folium_fiscal::xml_viewer::XmlViewerState;

// Wraps `inner` in the smallest invoice the reader recognises. `id_attribute` is pasted whole,
// name and quotes included, so a test can swap the Id for another attribute; the default leads to
// the access key "1".
std::string invoice(std::string_view inner, std::string_view id_attribute = "Id=\"NFe1\"") {
  return folium_fiscal::fill("<NFe><infNFe {}>{}</infNFe></NFe>", id_attribute, inner);
}

// The prefixes go in one fixed order: all leading "NFe", then all leading "CTe", with no second
// round. "NFeCTe12" therefore ends as "12", but "CTeNFe12" loses only its "CTe" and keeps "NFe12".
// The key elements are consulted only when the Id is absent or nothing is left of it.
TEST(FiscalReading, AccessKeyDropsEveryNfeThenEveryCtePrefix) {
  const struct {
    std::string id;
    std::string inner;
    std::string key;
  } cases[] = {
      {"NFe" + kKey44, "", kKey44},
      {"CTe123", "", "123"},
      {"NFeNFe12", "", "12"},
      {"NFeCTe12", "", "12"},
      {"CTeNFe12", "", "NFe12"},
      // Nothing left of the Id: the first chNFe or chCTe anywhere.
      {"NFe", "<x><chCTe> 777 </chCTe></x><chNFe>888</chNFe>", "777"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(record_of(invoice(c.inner, "Id=\"" + c.id + "\"")).access_key, c.key);
  }
  // With no Id at all the key comes from the element, as it does when the prefixes use up the
  // whole Id.
  EXPECT_EQ(record_of(invoice("<chNFe>99</chNFe>", "versao=\"4\"")).access_key, "99");
  // A prefixed attribute is not the Id.
  EXPECT_EQ(record_of(invoice("<chNFe>5</chNFe>", "x:Id=\"NFe1\"")).access_key, "5");
}

// The fixture wraps the invoice in `nfeProc` with a default namespace and a protocol block, and
// the fields must still be found. The test also fixes what a fiscal load leaves behind: a record,
// `is_fiscal` set, view 0 and no error.
TEST(FiscalReading, AProcessedInvoiceReadsLikeTheBareOne) {
  XmlViewerState state;
  state.load("nota.xml", nfe_xml(2));
  // Stops the test here, since the record is dereferenced below.
  ASSERT_TRUE(state.nfe);
  EXPECT_TRUE(state.is_fiscal);
  EXPECT_EQ(state.view, 0u);
  EXPECT_FALSE(state.error);
  const NfeData& d = *state.nfe;
  EXPECT_EQ(d.access_key, kKey44);
  EXPECT_EQ(d.number, "1234");
  EXPECT_EQ(d.series, "1");
  EXPECT_EQ(d.issue_date, "2024-01-15T10:30:00-03:00");
  EXPECT_EQ(d.operation_nature, "Venda de mercadoria");
  EXPECT_EQ(d.operation_type, "1");
  EXPECT_EQ(d.issuer_name, "Comércio Exemplo Ltda");
  EXPECT_EQ(d.issuer_trade_name, "Exemplo");
  EXPECT_EQ(d.issuer_tax_id, "12345678000190");
  EXPECT_EQ(d.issuer_state_registration, "123456789");
  // The address is joined from three elements as street, comma, number, dash, district; the city
  // and state stay in fields of their own.
  EXPECT_EQ(d.issuer_address, "Rua das Flores, 100 - Centro");
  EXPECT_EQ(d.issuer_city, "São Paulo");
  EXPECT_EQ(d.issuer_state, "SP");
  EXPECT_EQ(d.recipient_name, "João da Silva");
  // The fixture's recipient has a CPF and no CNPJ, so this value arrives through the fall-back.
  EXPECT_EQ(d.recipient_tax_id, "12345678909");
  EXPECT_EQ(d.recipient_address, "Av. Brasil, 5 - Jardim");
  EXPECT_EQ(d.products_total, "1234.56");
  EXPECT_EQ(d.invoice_total, "1234.56");
  // The fixture writes `vDesc` as a single blank, which is trimmed away and reads like a missing
  // value.
  EXPECT_EQ(d.discount_value, "");
  EXPECT_EQ(d.cofins_value, "2.00");
  EXPECT_EQ(d.complementary_info, "Documento emitido por ME");
  ASSERT_EQ(d.items.size(), 2u);
  EXPECT_EQ(d.items[1].item_number, "2");
  EXPECT_EQ(d.items[1].code, "P2");
  EXPECT_EQ(d.items[1].unit_value, "2.50");
}

// What ends a search is a text node, not a useful value. An `nNF` without text passes the question
// on to `nCT`, giving "77", while one holding a blank has answered and is then trimmed to "". In
// the same way only the first element of a name is asked, and only its first child counts: a
// leading comment or child element leaves the field empty even if text follows.
TEST(FiscalReading, FallBacksStopAtTheFirstAnswer) {
  const struct {
    const char* name;
    std::string inner;
    // A pointer to member lets each row name the field it checks, so one loop covers fields that
    // have different fall-backs.
    std::string NfeData::*field;
    std::string expected;
  } cases[] = {
      {"empty nNF asks nCT", "<ide><nNF></nNF><nCT>77</nCT></ide>", &NfeData::number, "77"},
      {"blank nNF is an answer", "<ide><nNF> </nNF><nCT>77</nCT></ide>", &NfeData::number, ""},
      {"plain date", "<ide><dEmi>2024-01-02</dEmi></ide>", &NfeData::issue_date, "2024-01-02"},
      {"no tpNF is 1", "<ide><nNF>1</nNF></ide>", &NfeData::operation_type, "1"},
      {"no ide is empty", "<emit/>", &NfeData::operation_type, ""},
      {"CPF when no CNPJ", "<emit><CPF>111</CPF></emit>", &NfeData::issuer_tax_id, "111"},
      {"street only", "<emit><enderEmit><xLgr>Rua A</xLgr></enderEmit></emit>",
       &NfeData::issuer_address, "Rua A,  - "},
      {"no enderEmit", "<emit><xLgr>Rua A</xLgr></emit>", &NfeData::issuer_address, ""},
      {"comment first", "<emit><xNome><!-- c -->Ana</xNome></emit>", &NfeData::issuer_name, ""},
      {"first text only", "<emit><xNome>Ana <b/>Bia</xNome></emit>", &NfeData::issuer_name, "Ana"},
      {"first namesake only", "<emit><xNome><b/></xNome><xNome>Bia</xNome></emit>",
       &NfeData::issuer_name, ""},
      {"entities resolved", "<emit><xNome>A &amp; B &#x41;</xNome></emit>", &NfeData::issuer_name,
       "A & B A"},
      {"CDATA is text", "<emit><xNome><![CDATA[ <C> ]]></xNome></emit>", &NfeData::issuer_name,
       "<C>"},
      {"unicode blanks trimmed", "<emit><xNome>\u00a0\u2003Ana\u3000</xNome></emit>",
       &NfeData::issuer_name, "Ana"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(record_of(invoice(c.inner)).*c.field, c.expected);
  }
}

// Three shapes of document go through the same reader: several invoices in one envelope, a CT-e,
// and names with a namespace prefix. The final case shows what happens when no anchor element is
// found.
TEST(FiscalReading, BatchesCteAndPrefixedNames) {
  // A batch: the first of each element, every det of every invoice.
  const std::string batch =
      "<lote><NFe><infNFe Id=\"NFe1\"><ide><nNF>1</nNF></ide><emit><xNome>A</xNome></emit>"
      "<det nItem=\"1\"><prod><cProd>a</cProd></prod></det></infNFe></NFe>"
      "<NFe><infNFe Id=\"NFe2\"><ide><nNF>2</nNF></ide><emit><xNome>B</xNome></emit>"
      "<det><prod><cProd>b</cProd></prod></det><det nItem=\"9\"/></infNFe></NFe></lote>";
  const NfeData b = record_of(batch);
  EXPECT_EQ(b.access_key, "1");
  EXPECT_EQ(b.number, "1");
  EXPECT_EQ(b.issuer_name, "A");
  ASSERT_EQ(b.items.size(), 3u);
  // A `det` without `nItem` gets an empty number; its position in the list is not used instead.
  EXPECT_EQ(b.items[1].item_number, "");
  EXPECT_EQ(b.items[1].code, "b");
  EXPECT_EQ(b.items[2].item_number, "9");
  // A `det` with no `prod` inside still makes an item, with its product fields empty, so the item
  // count follows the `det` elements.
  EXPECT_EQ(b.items[2].code, "");

  const NfeData cte = record_of(
      "<cteProc><CTe><infCte Id=\"CTe" + kKey44 +
      "\"><ide><nCT>55</nCT><dhEmi>2024-02-01T08:00:00-03:00</dhEmi><natOp>Frete</natOp></ide>"
      "<emit><xNome>Transportes</xNome></emit><dest><xNome>Cliente</xNome></dest></infCte></CTe>"
      "</cteProc>");
  // The "CTe" prefix is stripped from the `infCte` Id just as "NFe" is from an invoice's.
  EXPECT_EQ(cte.access_key, kKey44);
  EXPECT_EQ(cte.number, "55");
  EXPECT_EQ(cte.operation_nature, "Frete");
  // This `ide` has no `tpNF`, so the value is the default given whenever an `ide` exists.
  EXPECT_EQ(cte.operation_type, "1");
  EXPECT_EQ(cte.recipient_name, "Cliente");
  EXPECT_TRUE(cte.items.empty());
  EXPECT_EQ(cte.invoice_total, "");

  // Elements are matched by local name, so the prefix `n:` makes no difference to the anchor, the
  // fields or the items.
  const NfeData prefixed = record_of(
      "<n:NFe xmlns:n=\"urn:x\"><n:infNFe Id=\"NFe7\"><n:ide><n:nNF>7</n:nNF></n:ide>"
      "<n:det nItem=\"1\"><n:prod><n:xProd>X</n:xProd></n:prod></n:det></n:infNFe></n:NFe>");
  EXPECT_EQ(prefixed.number, "7");
  ASSERT_EQ(prefixed.items.size(), 1u);
  EXPECT_EQ(prefixed.items[0].description, "X");

  // The anchor's name must match exactly.
  XmlViewerState state;
  // The text is well-formed XML, so the lower-case name is no error: the load ends as a plain
  // document, with view 1 and no record.
  state.load("a.xml", "<NFe><infnfe Id=\"NFe1\"/></NFe>");
  EXPECT_FALSE(state.nfe);
  EXPECT_FALSE(state.is_fiscal);
  EXPECT_EQ(state.view, 1u);
  EXPECT_FALSE(state.error);
}

// One state is reused for an invoice, a plain document, the invoice again and a broken text. Each
// load must clear what the one before it left, or a stale record would be shown under the new
// file's name.
TEST(FiscalReading, ASecondLoadReplacesEverything) {
  XmlViewerState state;
  state.load("nota.xml", nfe_xml(1));
  ASSERT_TRUE(state.is_fiscal);
  state.load("dados.xml", "<a><b>1</b></a>");
  EXPECT_EQ(state.file_name, "dados.xml");
  EXPECT_FALSE(state.nfe);
  EXPECT_FALSE(state.is_fiscal);
  EXPECT_EQ(state.view, 1u);
  // Loading the invoice again gives the failing load that follows a record to clear; after the
  // plain document there would be none.
  state.load("nota.xml", nfe_xml(1));
  state.load("ruim.xml", "<a><b></a>");
  EXPECT_FALSE(state.nfe);
  EXPECT_FALSE(state.is_fiscal);
  EXPECT_EQ(state.view, 2u);
  ASSERT_TRUE(state.error);
  EXPECT_TRUE(state.error->starts_with("Erro ao interpretar XML: ")) << *state.error;
  EXPECT_NE(state.error->find("line 1, column"), std::string::npos) << *state.error;
  // The text is kept even when it does not parse, so it can still be shown beside the error.
  EXPECT_EQ(state.content, "<a><b></a>");
}

TEST(FiscalReading, DocumentTypeDeclarationsAreRefusedWithTheirPlace) {
  // Nested internal entities would grow without bound if they were ever expanded.
  const std::string bomb =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
      " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n]>\n"
      "<lolz><infNFe Id=\"NFe1\">&lol2;</infNFe></lolz>";
  XmlViewerState state;
  state.load("bomb.xml", bomb);
  ASSERT_TRUE(state.error);
  EXPECT_EQ(*state.error,
            "Erro ao interpretar XML: document type declarations are not allowed (line 2, "
            "column 1)");
  EXPECT_FALSE(state.is_fiscal);
  EXPECT_EQ(state.view, 2u);

  // A declaration that defines no entities is refused as well, so the rule does not depend on what
  // the declaration contains.
  const auto plain = folium_fiscal::parse_xml("<!DOCTYPE a><a/>");
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().message(),
            "document type declarations are not allowed (line 1, column 1)");
  // Columns count characters, not bytes.
  const auto late = folium_fiscal::parse_xml("<a>çã</b>");
  ASSERT_FALSE(late);
  // `<a>` fills columns 1 to 3, the two letters 4 and 5, and `</b>` starts at 6, which puts its
  // name at 8. Each of those letters takes two bytes in UTF-8, so a count of bytes would give 10.
  EXPECT_NE(late.error().message().find("(line 1, column 8)"), std::string::npos)
      << late.error().message();
}

// The only fiscal element lies under 200000 open elements. A step that used one call frame per
// level, whether parsing, searching or freeing, could run out of stack here.
TEST(FiscalReading, DeepNestingReadsWithoutRecursion) {
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<d>";
  deep += "<infNFe Id=\"NFe5\"/>";
  for (int i = 0; i < 200000; ++i) deep += "</d>";
  EXPECT_EQ(record_of(deep).access_key, "5");
}

// Equal pointers show that the second `get` returned the stored tree instead of parsing again. The
// file name stays "a.xml" throughout, so a cache that compared names alone would return the old
// tree after the second load.
TEST(FiscalReading, TheTreeIsParsedOncePerLoad) {
  XmlViewerState state;
  folium_fiscal::xml_viewer::TreeCache cache;
  state.load("a.xml", "<a><b>1</b></a>");
  // The raw pointer is kept only to compare identity before the next load; it does not own the
  // tree.
  const auto* first = cache.get(state).value().get();
  EXPECT_EQ(cache.get(state).value().get(), first);
  state.load("a.xml", "<a><b>2</b></a>");
  const auto& again = cache.get(state);
  ASSERT_TRUE(again);
  EXPECT_STREQ((*again)->child("a").child("b").text().get(), "2");
  // A load that cannot be parsed must also displace the stored tree: `get` then reports a failure,
  // not the last good result.
  state.load("a.xml", "<a>");
  EXPECT_FALSE(cache.get(state));
}

}  // namespace
