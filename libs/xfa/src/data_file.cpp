// XFA data files: the form's data exported as XDP or plain XML, cut out of the packet text
// so that it keeps its exact form, and XDP or XML files read, within limits checked before
// any tree is built, into the nodes that replace the content of the form's data element.

#include "src/data_text.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/packets.hpp"
#include "reader.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::data {

namespace {

using R = XfaReasonKind;
// The deepest level import_node accepts, which also bounds its recursion.
constexpr std::size_t kMaxImportLevel = 64;
// Counts elements over one whole import; text and attributes do not draw on it.
constexpr std::size_t kImportBudget = 1000000;
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

XfaError refuse(R kind) { return XfaError::refused(XfaReason::of(kind)); }

// Elements without a namespace are accepted too, so a file that omits the declaration still has
// its datasets and data elements found.
bool data_ns(xml::Node e) { return e.namespace_uri().empty() || e.namespace_uri() == kDataNamespace; }

xml::Node child_in_data_ns(xml::Node parent, std::string_view local) {
  for (xml::Node c = parent.first_child_element(); c; c = c.next_sibling_element())
    if (c.local_name() == local && data_ns(c)) return c;
  return {};
}

// An attribute without a prefix has no namespace, even where a default namespace is declared,
// since XML applies that one to elements only. The prefix xml is bound without any declaration and
// so is answered before the search. An unbound prefix gives nullopt as well.
std::optional<std::string> attribute_ns(xml::Node element, std::string_view prefix) {
  if (prefix.empty()) return std::nullopt;
  if (prefix == "xml") return std::string(kXmlNamespace);
  for (const xml::Namespace& ns : element.in_scope_namespaces())
    if (ns.prefix == prefix) return std::string(ns.uri);
  return std::nullopt;
}

// Copies an element and its subtree depth first. The budget is passed by reference, so siblings
// and descendants draw on the same count, and one element over either limit gives nullopt all the
// way up: the caller gets the whole subtree or nothing.
std::optional<ImportNode> import_node(xml::Node element, std::size_t level, std::size_t& budget) {
  if (level > kMaxImportLevel || budget == 0) return std::nullopt;
  --budget;
  ImportNode out;
  for (xml::Node c = element.first_child(); c; c = c.next_sibling()) {
    if (c.is_element()) {
      auto child = import_node(c, level + 1, budget);
      if (!child) return std::nullopt;
      out.children.push_back(std::move(*child));
    } else if (c.kind() == xml::NodeKind::Text || c.kind() == xml::NodeKind::Comment) {
      out.text += c.text();
    }
  }
  // Blank text between child elements is only indentation and is dropped. A leaf keeps its blanks,
  // since they may be its value, and text that is not blank stays beside children.
  if (!out.children.empty() && text::trim(out.text).empty()) out.text.clear();
  out.name = std::string(element.local_name());
  if (!element.namespace_uri().empty()) out.ns = std::string(element.namespace_uri());
  const std::size_t n = element.attribute_count();
  const xml::Attribute* attrs = n ? element.attributes_begin() : nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const xml::Attribute& a = attrs[i];
    auto ns = attribute_ns(element, a.prefix);
    if (a.local == "xmlns" || ns == kXmlnsNamespace) continue;
    out.attributes.push_back({std::string(a.local), std::move(ns), std::string(a.value)});
  }
  return out;
}

// The element's markup with every namespace binding in scope it does not declare itself
// added to its start tag.
std::optional<std::string> element_markup(std::string_view text, xml::Node element) {
  // These offsets count from the start of the parsed text, so the caller must pass exactly that
  // text, which is the wrapped copy when parsing needed the wrapper.
  const std::size_t begin = element.begin_byte(), end = element.end_byte();
  if (end > text.size() || !on_boundary(text, begin) || !on_boundary(text, end))
    return std::nullopt;
  const std::string_view source = text.substr(begin, end - begin);
  const std::size_t gt = start_tag_end(source, 0, source.size());
  if (gt == std::string_view::npos) return std::nullopt;
  const std::string_view start_tag = source.substr(0, gt + 1);
  std::string insert;
  for (const xml::Namespace& ns : element.in_scope_namespaces()) {
    const std::string decl =
        ns.prefix.empty() ? std::string("xmlns=") : "xmlns:" + std::string(ns.prefix) + "=";
    // Declaring a prefix twice in one start tag would be a duplicate attribute, which XML forbids.
    if (start_tag.find(decl) != std::string_view::npos) continue;
    insert += " " + decl + "\"" + escape(ns.uri).text + "\"";
  }
  // Nothing to add, so the source is returned byte for byte.
  if (insert.empty()) return std::string(source);
  const auto name = qname(source, 0, source.size());
  if (!name) return std::nullopt;
  std::string out(source);
  // The offset is one for "<" plus the name, so the declarations land before the existing
  // attributes: in "<xfa:data>" they go in at 9, just before ">".
  out.insert(1 + name->size(), insert);
  return out;
}

// The datasets packet's text: the array's datasets stream, or the whole single stream.
std::expected<std::optional<std::string>, XfaError> datasets_text(
    const folium_cos::document::Document& store) {
  using folium_cos::object::Object;
  const Object* root = store.trailer.get("Root");
  if (!root) return std::nullopt;
  const auto catalog = store.resolve(*root);
  const auto* cat = catalog->dict_view();
  const Object* form_entry = cat ? cat->get("AcroForm") : nullptr;
  if (!form_entry) return std::nullopt;
  const auto form = store.resolve(*form_entry);
  const auto* fd = form->dict_view();
  const Object* xfa_entry = fd ? fd->get("XFA") : nullptr;
  if (!xfa_entry) return std::nullopt;
  const auto xfa = store.resolve(*xfa_entry);
  folium_cos::document::SharedObject packet = xfa;
  if (const auto* a = xfa->as_array()) {
    packet = nullptr;
    // The XFA array alternates packet names and streams, hence the step of two; the bound i + 1
    // keeps a trailing name without a stream from being read past the end. The first packet named
    // "datasets" ends the search.
    for (std::size_t i = 0; i + 1 < a->size() && !packet; i += 2) {
      const auto* s = (*a)[i].as_string();
      if (s && s->to_text() == "datasets") packet = store.resolve((*a)[i + 1]);
    }
    if (!packet) return std::nullopt;
  }
  const auto* stream = packet->as_stream();
  if (!stream) return std::nullopt;
  // The decoded size is capped, and a stream that fails to decode is an error here, whereas an
  // absent entry on the way to it gives nullopt, for which export_data writes an empty datasets
  // element.
  auto bytes = stream->decoded_within(packets::kMaxPacketBytes);
  if (!bytes) return std::unexpected(XfaError::cos(std::move(bytes.error())));
  auto decoded = packets::decode(*bytes);
  if (!decoded) return std::nullopt;
  return std::move(decoded->first);
}

// Holds the two forms export_data chooses between. `data` stays empty when there is no datasets
// element or no data child in it.
struct Markups {
  std::string datasets;
  std::optional<std::string> data;
};

std::expected<Markups, XfaError> markups_of(std::string_view text) {
  // Depth is measured on the raw text, before the parser builds a tree from it.
  if (xml_nesting_depth(text) > kMaxDataTextDepth) return std::unexpected(refuse(R::DataUnreadable));
  auto parsed = parse_datasets_text(text, true);
  if (!parsed) return std::unexpected(refuse(R::DataUnreadable));
  const xml::Node datasets = find_datasets(parsed->doc, false);
  Markups out;
  if (!datasets) {
    out.datasets = "<xfa:datasets xmlns:xfa=\"" + std::string(kDataNamespace) +
                   "\"><xfa:data></xfa:data></xfa:datasets>";
    return out;
  }
  // Cut from parsed->text rather than `text`: after wrapping, the node offsets are shifted by the
  // length of the opening wrapper tag.
  auto ds = element_markup(parsed->text, datasets);
  if (!ds) return std::unexpected(refuse(R::DataUnreadable));
  out.datasets = std::move(*ds);
  const xml::Node data = datasets.child("data");
  if (!data) return out;
  xml::Node record = data.first_child_element();
  // A plain XML file has a single root, so an only child of the data element is exported by
  // itself; with no child or several, the data element serves as the root. For example, data
  // holding just form1 exports form1, but data holding a and b exports data.
  if (!record || record.next_sibling_element()) record = data;
  out.data = element_markup(parsed->text, record);
  if (!out.data) return std::unexpected(refuse(R::DataUnreadable));
  return out;
}

}  // namespace

// Counts the nodes with all their descendants, so one node with two leaf children counts 3.
std::size_t import_count(const std::vector<ImportNode>& nodes) {
  std::size_t n = 0;
  for (const ImportNode& node : nodes) n += 1 + import_count(node.children);
  return n;
}

std::expected<std::vector<ImportNode>, XfaError> parse_data_file(
    std::string_view text, const std::optional<std::string>& data_root) {
  // The size is checked first, as the depth scan and the parser would both have to walk the whole
  // text. The limit is reported in units of 2^20 bytes.
  if (text.size() > kMaxDataFileBytes)
    return std::unexpected(XfaError::refused(
        XfaReason::with(R::DataFileTooLarge, {{"limit", std::to_string(kMaxDataFileBytes >> 20)}})));
  while (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  if (xml_nesting_depth(text) > kMaxDataFileDepth)
    return std::unexpected(XfaError::refused(
        XfaReason::with(R::DataFileTooDeep, {{"limit", std::to_string(kMaxDataFileDepth)}})));
  auto doc = parse_strict(text);
  if (!doc)
    return std::unexpected(
        XfaError::refused(XfaReason::with(R::DataFileNotXml, {}, parse::xml_reason(doc.error()))));
  const xml::Node root = doc->root();
  const std::string_view local = root.local_name();
  // Stays null for a bare XML file, whose root is then itself the node to import.
  xml::Node data;
  // The datasets, data and xdp roots must be tested before the namespace refusal below, since they
  // normally carry a namespace themselves. For xdp only the local name is compared.
  if (local == "datasets" && data_ns(root)) {
    data = child_in_data_ns(root, "data");
    if (!data) return std::unexpected(refuse(R::NoDataElement));
  } else if (local == "data" && data_ns(root)) {
    data = root;
  } else if (local == "xdp") {
    const xml::Node datasets = child_in_data_ns(root, "datasets");
    if (!datasets) return std::unexpected(refuse(R::NoDatasets));
    data = child_in_data_ns(datasets, "data");
    if (!data) return std::unexpected(refuse(R::NoDataElement));
  } else if (!root.namespace_uri().empty()) {
    return std::unexpected(
        XfaError::refused(XfaReason::with(R::NotFormData, {{"name", std::string(local)}})));
  } else if (data_root && *data_root != local) {
    // Reached only by a root without a namespace, and only when the caller knows the form's root
    // name; without data_root any such name is taken.
    return std::unexpected(XfaError::refused(XfaReason::with(
        R::WrongDataRoot, {{"root", std::string(local)}, {"expected", *data_root}})));
  }
  std::size_t budget = kImportBudget;
  std::vector<ImportNode> out;
  if (!data) {
    auto node = import_node(root, 0, budget);
    if (!node) return std::unexpected(refuse(R::TooManyDataNodes));
    out.push_back(std::move(*node));
    return out;
  }
  // Children start at level 1 because the data element counts as level 0, and they share one
  // budget. A data element without child elements gives an empty list, not an error.
  for (xml::Node c = data.first_child_element(); c; c = c.next_sibling_element()) {
    auto node = import_node(c, 1, budget);
    if (!node) return std::unexpected(refuse(R::TooManyDataNodes));
    out.push_back(std::move(*node));
  }
  return out;
}

std::expected<Imported, XfaError> import_data(folium_cos::document::Document& store,
                                              std::string_view text,
                                              const std::optional<std::string>& data_root,
                                              std::optional<folium_cos::object::ObjRef> prev) {
  auto nodes = parse_data_file(text, data_root);
  if (!nodes) return std::unexpected(std::move(nodes.error()));
  // Counted now because the next lines move the nodes into the change.
  const std::size_t count = import_count(*nodes);
  std::vector<DatasetsChange> changes;
  changes.push_back(Import{std::move(*nodes)});
  auto written = rewrite(store, changes, prev);
  if (!written) return std::unexpected(std::move(written.error()));
  // An import that changed nothing is reported as a failure, with the first note of the rewrite as
  // its reason when there is one.
  if (!written->changed) {
    if (written->notes.empty()) return std::unexpected(refuse(R::DataNotWritten));
    return std::unexpected(XfaError::refused(written->notes.front()));
  }
  return Imported{std::move(*written), count};
}

std::expected<std::string, XfaError> export_data(const folium_cos::document::Document& store,
                                                 bool xdp, std::string_view pdf_href) {
  // Only tells a failed read and a document without XFA apart from a form that merely lacks data;
  // the exported markup comes from datasets_text, which reads the stream's own text.
  auto read = packets::read_packets(store);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::unexpected(XfaError::not_xfa());
  auto text = datasets_text(store);
  if (!text) return std::unexpected(std::move(text.error()));
  Markups m;
  if (*text) {
    auto found = markups_of(**text);
    if (!found) return std::unexpected(std::move(found.error()));
    m = std::move(*found);
  } else {
    m.datasets = "<xfa:datasets xmlns:xfa=\"" + std::string(kDataNamespace) +
                 "\"><xfa:data></xfa:data></xfa:datasets>";
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (xdp) {
    out += "<xdp:xdp xmlns:xdp=\"" + std::string(kXdpNamespace) + "\">\n";
    out += m.datasets;
    out += "\n<pdf href=\"" + escape(pdf_href).text + "\" xmlns=\"" +
           std::string(kXdpPdfNamespace) + "\"/>";
    out += "\n</xdp:xdp>\n";
  } else {
    // Falls back to the whole datasets element when no data element was found, so the file still
    // has a root.
    out += m.data ? *m.data : m.datasets;
    out += '\n';
  }
  return out;
}

}  // namespace folium_xfa::data
