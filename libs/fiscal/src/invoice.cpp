#include "folium/fiscal/fill.hpp"
#include "folium/fiscal/invoice.hpp"

namespace folium_fiscal::xml_viewer {

namespace {

using pugi::xml_node;

std::string text_of(xml_node parent, std::string_view name) {
  return find_child_text(parent, name).value_or(std::string{});
}

// The first answer of the two names; an empty text is an answer.
std::string text_or(xml_node parent, std::string_view name, std::string_view other) {
  if (auto found = find_child_text(parent, name)) return *found;
  return text_of(parent, other);
}

// An unprefixed attribute by name (prefixed ones belong to other vocabularies).
std::optional<std::string> plain_attribute(xml_node element, std::string_view name) {
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
    if (std::string_view(a.name()) == name) return std::string(a.value());
  return std::nullopt;
}

std::string strip_prefixes(std::string id) {
  std::string_view s = id;
  while (s.starts_with("NFe")) s.remove_prefix(3);
  while (s.starts_with("CTe")) s.remove_prefix(3);
  return std::string(s);
}

std::string address(xml_node where) {
  return folium_fiscal::fill("{}, {} - {}", text_of(where, "xLgr"), text_of(where, "nro"),
                             text_of(where, "xBairro"));
}

}  // namespace

std::optional<std::string> find_child_text(pugi::xml_node element, std::string_view name) {
  const xml_node child = child_element(element, name);
  if (!child) return std::nullopt;
  return first_text(child);
}

std::optional<NfeData> read_invoice(const pugi::xml_document& doc) {
  const xml_node anchor = first_element(doc, "infNFe", "infCte");
  if (!anchor) return std::nullopt;
  NfeData d;
  if (auto id = plain_attribute(anchor, "Id")) d.access_key = strip_prefixes(std::move(*id));
  if (d.access_key.empty()) {
    if (const xml_node key = first_element(doc, "chNFe", "chCTe"))
      d.access_key = first_text(key).value_or(std::string{});
  }
  if (const xml_node ide = first_element(doc, "ide")) {
    d.number = text_or(ide, "nNF", "nCT");
    d.series = text_of(ide, "serie");
    d.issue_date = text_or(ide, "dhEmi", "dEmi");
    d.operation_nature = text_of(ide, "natOp");
    d.operation_type = find_child_text(ide, "tpNF").value_or("1");
  }
  if (const xml_node emit = first_element(doc, "emit")) {
    d.issuer_name = text_of(emit, "xNome");
    d.issuer_trade_name = text_of(emit, "xFant");
    d.issuer_tax_id = text_or(emit, "CNPJ", "CPF");
    d.issuer_state_registration = text_of(emit, "IE");
    if (const xml_node where = child_element(emit, "enderEmit")) {
      d.issuer_address = address(where);
      d.issuer_city = text_of(where, "xMun");
      d.issuer_state = text_of(where, "UF");
    }
  }
  if (const xml_node dest = first_element(doc, "dest")) {
    d.recipient_name = text_of(dest, "xNome");
    d.recipient_tax_id = text_or(dest, "CNPJ", "CPF");
    d.recipient_state_registration = text_of(dest, "IE");
    if (const xml_node where = child_element(dest, "enderDest")) {
      d.recipient_address = address(where);
      d.recipient_city = text_of(where, "xMun");
      d.recipient_state = text_of(where, "UF");
    }
  }
  if (const xml_node totals = first_element(doc, "ICMSTot")) {
    d.products_total = text_of(totals, "vProd");
    d.invoice_total = text_of(totals, "vNF");
    d.icms_base = text_of(totals, "vBC");
    d.icms_value = text_of(totals, "vICMS");
    d.freight_value = text_of(totals, "vFrete");
    d.insurance_value = text_of(totals, "vSeg");
    d.discount_value = text_of(totals, "vDesc");
    d.ipi_value = text_of(totals, "vIPI");
    d.pis_value = text_of(totals, "vPIS");
    d.cofins_value = text_of(totals, "vCOFINS");
  }
  for (xml_node n = next_in_order(doc, doc); n; n = next_in_order(n, doc)) {
    if (n.type() != pugi::node_element || local_name(n.name()) != "det") continue;
    NfeItem item;
    item.item_number = plain_attribute(n, "nItem").value_or(std::string{});
    if (const xml_node prod = child_element(n, "prod")) {
      item.code = text_of(prod, "cProd");
      item.description = text_of(prod, "xProd");
      item.ncm = text_of(prod, "NCM");
      item.cfop = text_of(prod, "CFOP");
      item.unit = text_of(prod, "uCom");
      item.quantity = text_of(prod, "qCom");
      item.unit_value = text_of(prod, "vUnCom");
      item.total_value = text_of(prod, "vProd");
    }
    d.items.push_back(std::move(item));
  }
  if (const xml_node extra = first_element(doc, "infAdic")) {
    d.complementary_info = text_of(extra, "infCpl");
    d.fiscal_info = text_of(extra, "infAdFisco");
  }
  return d;
}

void XmlViewerState::load(std::string_view name, std::string_view text) {
  file_name = std::string(name);
  content = std::string(text);
  error.reset();
  nfe.reset();
  is_fiscal = false;
  ++generation;
  auto tree = parse_xml(content);
  if (!tree) {
    error = folium_fiscal::fill("Erro ao interpretar XML: {}", tree.error().description);
    view = kCodeView;
    return;
  }
  nfe = read_invoice(**tree);
  if (!nfe) {
    view = kTreeView;
    return;
  }
  is_fiscal = true;
  view = kSummaryView;
}

const std::expected<XmlTree, XmlError>& TreeCache::get(const XmlViewerState& state) {
  if (state.generation != generation_ || state.content.data() != data_ ||
      state.content.size() != size_) {
    tree_ = parse_xml(state.content);
    generation_ = state.generation;
    data_ = state.content.data();
    size_ = state.content.size();
  }
  return tree_;
}

}  // namespace folium_fiscal::xml_viewer
