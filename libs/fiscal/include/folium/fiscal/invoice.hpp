#pragma once
// The fiscal XML viewer's state and the invoice record read from NF-e, NFC-e and CT-e
// files. Reading is forgiving: every value is the file's text between its tags, trimmed,
// and a missing element leaves its field empty; only text that is not well-formed XML
// (or holds a document type declaration) is an error, kept in the state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/fiscal/xml_tree.hpp"

namespace folium_fiscal::xml_viewer {

// One product line of the invoice, every value as written in the file.
struct NfeItem {
  std::string item_number;  // the "nItem" attribute, not trimmed
  std::string code;
  std::string description;
  std::string ncm;
  std::string cfop;
  std::string unit;
  std::string quantity;
  std::string unit_value;
  std::string total_value;
};

// The invoice record: its texts and the product lines.
struct NfeData {
  std::string access_key;
  std::string number;
  std::string series;
  std::string issue_date;
  std::string operation_nature;
  std::string operation_type;
  std::string exit_date_time;  // "dhSaiEnt" of "ide": when the goods left or entered
  std::string issuer_name;
  std::string issuer_trade_name;
  std::string issuer_tax_id;
  std::string issuer_state_registration;
  std::string issuer_address;
  std::string issuer_city;
  std::string issuer_state;
  std::string recipient_name;
  std::string recipient_tax_id;
  std::string recipient_state_registration;
  std::string recipient_address;
  std::string recipient_city;
  std::string recipient_state;
  // The recipient's district, postal code and telephone ("xBairro", "CEP", "fone" of
  // "enderDest"), for the form's own cells.
  std::string recipient_district;
  std::string recipient_postal_code;
  std::string recipient_phone;
  std::string products_total;
  std::string invoice_total;
  std::string icms_base;
  std::string icms_value;
  std::string freight_value;
  std::string insurance_value;
  std::string discount_value;
  std::string ipi_value;
  std::string pis_value;
  std::string cofins_value;
  std::string complementary_info;
  std::string fiscal_info;
  // The authorisation protocol of the processed invoice ("nProt" and "dhRecbto" of the
  // first "infProt"); empty for a file that was never authorised.
  std::string protocol_number;
  std::string protocol_received;
  // The authority's words on it ("xMotivo" of that "infProt", such as "Autorizado o uso da
  // NF-e"), shown as the file has them.
  std::string protocol_status;
  std::vector<NfeItem> items;
};

// The views of the viewer.
inline constexpr std::uint32_t kSummaryView = 0;
inline constexpr std::uint32_t kTreeView = 1;
inline constexpr std::uint32_t kCodeView = 2;

// The viewer's state: the last loaded file and what was read from it.
struct XmlViewerState {
  std::string file_name;
  std::string content;
  std::optional<NfeData> nfe;
  std::optional<std::string> error;
  std::uint32_t view = kSummaryView;
  bool is_fiscal = false;
  // Counts the loads, so that what is kept for one content is known to be stale.
  std::uint64_t generation = 0;

  // Replaces the whole state from a file's name and text and picks the view: the summary
  // after a fiscal file, the tree after other well-formed XML, the code after a parse
  // failure ("Erro ao interpretar XML: {}" in `error`). Never fails.
  void load(std::string_view name, std::string_view text);
};

// The first direct child element named `name` of `element`: its first child's text when
// that child is a text node, trimmed; nothing when there is no such element or its first
// child is not text. Later namesakes are never consulted.
std::optional<std::string> find_child_text(pugi::xml_node element, std::string_view name);

// The record of a parsed document, or nothing when it holds no "infNFe" or "infCte".
std::optional<NfeData> read_invoice(const pugi::xml_document& doc);

// The parsed tree of the state's content, parsed once per load and content: the tree
// view draws from it every frame without parsing again.
class TreeCache {
 public:
  // The tree, or the reader's description of why the content does not parse.
  const std::expected<XmlTree, XmlError>& get(const XmlViewerState& state);
  // The content indented for reading, or as loaded when it does not parse; laid out once
  // per load and content.
  const std::string& code(const XmlViewerState& state);

 private:
  std::uint64_t generation_ = ~std::uint64_t{0};
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::expected<XmlTree, XmlError> tree_ = std::unexpected(XmlError{});
  std::uint64_t code_generation_ = ~std::uint64_t{0};
  const char* code_data_ = nullptr;
  std::size_t code_size_ = 0;
  std::string code_;
};

}  // namespace folium_fiscal::xml_viewer
