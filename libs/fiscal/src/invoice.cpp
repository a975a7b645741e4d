/*
 * Turns the XML of an electronic invoice or transport document into a flat record of texts and
 * keeps the state of the viewer that shows it. Loading parses the text, tries to read a record and
 * picks the view from the outcome. The reading is driven by tables that pair element names with
 * record members, so a plain field is added by adding a row. The parsed tree is not kept in the
 * state; a separate cache parses the same content again when a view needs it and notices a new
 * load by the state's generation number.
 */
#include "folium/fiscal/fill.hpp"
#include "folium/fiscal/invoice.hpp"

namespace folium_fiscal::xml_viewer {

namespace {

using pugi::xml_node;

// A missing element and an element without leading text both become an empty string.
std::string text_of(xml_node parent, std::string_view name) {
  return find_child_text(parent, name).value_or(std::string{});
}

// The first answer of the two names; an empty text is an answer.
std::string text_or(xml_node parent, std::string_view name, std::string_view other) {
  // An element that is present but has no text child gives no answer, so the second name is tried
  // then too.
  if (auto found = find_child_text(parent, name)) return *found;
  return text_of(parent, other);
}

// An unprefixed attribute by name (prefixed ones belong to other vocabularies).
std::optional<std::string> plain_attribute(xml_node element, std::string_view name) {
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
    if (std::string_view(a.name()) == name) return std::string(a.value());
  return std::nullopt;
}

// Takes the letters off an Id to leave the access key: "NFe3524" gives "3524". The parameter is a
// copy, which keeps the view below valid until the result is made.
std::string strip_prefixes(std::string id) {
  std::string_view s = id;
  while (s.starts_with("NFe")) s.remove_prefix(3);
  while (s.starts_with("CTe")) s.remove_prefix(3);
  return std::string(s);
}

// The separators are fixed: "Rua A", "10" and "Centro" give "Rua A, 10 - Centro".
std::string address(xml_node where) {
  return folium_fiscal::fill("{}, {} - {}", text_of(where, "xLgr"), text_of(where, "nro"),
                             text_of(where, "xBairro"));
}

// The issuer and the recipient are written alike under their own element names; only the
// issuer has a trade name.
struct Party {
  // Pointers to members let one loop fill either side of the record. A null pointer marks a field
  // that party does not have and must be tested before use.
  std::string_view element, address_element;
  std::string NfeData::*name;
  std::string NfeData::*trade_name;
  std::string NfeData::*tax_id;
  std::string NfeData::*state_registration;
  std::string NfeData::*address;
  std::string NfeData::*city;
  std::string NfeData::*state;
  // The cells of their own that only the recipient has on the form.
  std::string NfeData::*district;
  std::string NfeData::*postal_code;
  std::string NfeData::*phone;
};

// The entries are positional, so they must follow the order of the members in Party; most of those
// share one type, and the compiler would not notice two of them swapped.
constexpr Party kParties[] = {
    {"emit", "enderEmit", &NfeData::issuer_name, &NfeData::issuer_trade_name,
     &NfeData::issuer_tax_id, &NfeData::issuer_state_registration, &NfeData::issuer_address,
     &NfeData::issuer_city, &NfeData::issuer_state, nullptr, nullptr, nullptr},
    {"dest", "enderDest", &NfeData::recipient_name, nullptr, &NfeData::recipient_tax_id,
     &NfeData::recipient_state_registration, &NfeData::recipient_address, &NfeData::recipient_city,
     &NfeData::recipient_state, &NfeData::recipient_district, &NfeData::recipient_postal_code,
     &NfeData::recipient_phone},
};

// A text field of a record and the child element that holds it.
template <class Record>
struct TextField {
  std::string Record::*member;
  std::string_view element;
};

// Writes every listed member, setting it to empty when its element is missing. The array is taken
// by reference, so its length comes from the table itself.
template <class Record, std::size_t N>
void read_fields(xml_node parent, Record& record, const TextField<Record> (&fields)[N]) {
  for (const TextField<Record>& field : fields)
    record.*field.member = text_of(parent, field.element);
}

constexpr TextField<NfeData> kTotals[] = {
    {&NfeData::products_total, "vProd"}, {&NfeData::invoice_total, "vNF"},
    {&NfeData::icms_base, "vBC"},        {&NfeData::icms_value, "vICMS"},
    {&NfeData::freight_value, "vFrete"}, {&NfeData::insurance_value, "vSeg"},
    {&NfeData::discount_value, "vDesc"}, {&NfeData::ipi_value, "vIPI"},
    {&NfeData::pis_value, "vPIS"},       {&NfeData::cofins_value, "vCOFINS"},
};

// "vProd" also stands in the table of totals; which amount it means depends on the parent element
// the fields are read from.
constexpr TextField<NfeItem> kItemFields[] = {
    {&NfeItem::code, "cProd"},        {&NfeItem::description, "xProd"},
    {&NfeItem::ncm, "NCM"},           {&NfeItem::cfop, "CFOP"},
    {&NfeItem::unit, "uCom"},         {&NfeItem::quantity, "qCom"},
    {&NfeItem::unit_value, "vUnCom"}, {&NfeItem::total_value, "vProd"},
};

}  // namespace

// Looks at direct children only. The result is empty both when there is no such child and when the
// child does not begin with text; callers choose their own default.
std::optional<std::string> find_child_text(pugi::xml_node element, std::string_view name) {
  const xml_node child = child_element(element, name);
  if (!child) return std::nullopt;
  return first_text(child);
}

std::optional<NfeData> read_invoice(const pugi::xml_document& doc) {
  // This element alone decides whether the document counts as fiscal. Parts missing after this
  // point leave their fields at their defaults and do not make the reading fail.
  const xml_node anchor = first_element(doc, "infNFe", "infCte");
  if (!anchor) return std::nullopt;
  NfeData d;
  if (auto id = plain_attribute(anchor, "Id")) d.access_key = strip_prefixes(std::move(*id));
  // Without a usable Id the key is taken from the first key element anywhere in the document.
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
    d.exit_date_time = text_of(ide, "dhSaiEnt");
  }
  for (const Party& party : kParties) {
    // Searched from the document's root, so the first element of that name in document order is
    // used, however deep it lies.
    const xml_node element = first_element(doc, party.element);
    if (!element) continue;
    d.*party.name = text_of(element, "xNome");
    if (party.trade_name) d.*party.trade_name = text_of(element, "xFant");
    d.*party.tax_id = text_or(element, "CNPJ", "CPF");
    d.*party.state_registration = text_of(element, "IE");
    if (const xml_node where = child_element(element, party.address_element)) {
      d.*party.address = address(where);
      d.*party.city = text_of(where, "xMun");
      d.*party.state = text_of(where, "UF");
      // One test covers three members: district, postal code and phone are either all set or all
      // null in the table, and a new entry must keep to that.
      if (party.district) {
        d.*party.district = text_of(where, "xBairro");
        d.*party.postal_code = text_of(where, "CEP");
        d.*party.phone = text_of(where, "fone");
      }
    }
  }
  if (const xml_node totals = first_element(doc, "ICMSTot")) read_fields(totals, d, kTotals);
  // Walks the whole tree in document order without recursion, so items keep the order of the file.
  // The element's type is tested as well as its name, since other kinds of node have names too.
  for (xml_node n = next_in_order(doc, doc); n; n = next_in_order(n, doc)) {
    if (n.type() != pugi::node_element || local_name(n.name()) != "det") continue;
    NfeItem item;
    item.item_number = plain_attribute(n, "nItem").value_or(std::string{});
    if (const xml_node prod = child_element(n, "prod")) read_fields(prod, item, kItemFields);
    // Added even when the element has no product child, so the list has one entry per item
    // element.
    d.items.push_back(std::move(item));
  }
  if (const xml_node extra = first_element(doc, "infAdic")) {
    d.complementary_info = text_of(extra, "infCpl");
    d.fiscal_info = text_of(extra, "infAdFisco");
  }
  if (const xml_node protocol = first_element(doc, "infProt")) {
    d.protocol_number = text_of(protocol, "nProt");
    d.protocol_received = text_of(protocol, "dhRecbto");
    d.protocol_status = text_of(protocol, "xMotivo");
  }
  return d;
}

void XmlViewerState::load(std::string_view name, std::string_view text) {
  file_name = std::string(name);
  content = std::string(text);
  // The results of the previous load are cleared before parsing, so a failure cannot leave an old
  // invoice beside the new text.
  error.reset();
  nfe.reset();
  is_fiscal = false;
  // Advanced on every load, including one that fails, because the caches compare it to see that
  // the content has changed.
  ++generation;
  auto tree = parse_xml(content);
  if (!tree) {
    // Text that does not parse is still shown, in the code view, with the error kept beside it.
    // XML that parses but holds no invoice goes to the tree view, and an invoice to the summary.
    error = folium_fiscal::fill("Erro ao interpretar XML: {}", tree.error().message());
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

// Parses again only when the generation, the address or the size of the content differs from the
// last call. The address and size help tell apart two states that happen to have the same
// generation. A failed parse is cached like a good one. The reference returned is to the cache's
// own member, which a later refill overwrites.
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

// Has its own copy of the three keys because the tree and the indented text are filled
// independently; sharing them would let a refill of one make the other look current.
const std::string& TreeCache::code(const XmlViewerState& state) {
  if (state.generation != code_generation_ || state.content.data() != code_data_ ||
      state.content.size() != code_size_) {
    // Content that cannot be parsed is shown exactly as it was loaded.
    code_ = indented_xml(state.content).value_or(state.content);
    code_generation_ = state.generation;
    code_data_ = state.content.data();
    code_size_ = state.content.size();
  }
  return code_;
}

}  // namespace folium_fiscal::xml_viewer
