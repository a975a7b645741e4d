// The read-only XML tree over pugixml, and the pass that measures a file before parsing.

#include "folium/xfdf/xml.hpp"

#include <cstring>
#include <pugixml.hpp>

namespace folium_xfdf::xml {

namespace {

// The position just after the next `end` at or after `from`, or npos.
std::size_t past(std::string_view text, std::size_t from, std::string_view end) {
  const auto at = text.find(end, from);
  return at == std::string_view::npos ? at : at + end.size();
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

Scan scan(std::string_view text) {
  Scan out;
  std::size_t depth = 0;
  std::size_t i = 0;
  const char* base = text.data();
  const std::size_t n = text.size();
  bool text_run = false;  // bytes other than markup since the last markup
  while (i < n) {
    const void* lt = std::memchr(base + i, '<', n - i);
    if (!lt) {
      if (i < n) ++out.nodes;
      break;
    }
    const auto at = static_cast<std::size_t>(static_cast<const char*>(lt) - base);
    text_run = at > i;
    if (text_run) ++out.nodes;
    const auto rest = text.substr(at);
    std::size_t next;
    if (rest.starts_with("<!--")) {
      next = past(text, at + 4, "-->");
      ++out.nodes;
    } else if (rest.starts_with("<![CDATA[")) {
      next = past(text, at + 9, "]]>");
      ++out.nodes;
    } else if (rest.starts_with("<?")) {
      next = past(text, at + 2, "?>");
      ++out.nodes;
    } else if (rest.starts_with("<!")) {
      if (rest.starts_with("<!DOCTYPE")) out.doctype = true;
      next = past(text, at + 2, ">");
      ++out.nodes;
    } else if (rest.starts_with("</")) {
      next = past(text, at + 2, ">");
      if (depth > 0) --depth;
    } else {
      ++out.nodes;
      if (depth + 1 > out.depth) out.depth = depth + 1;
      char quote = 0;
      char last = 0;
      next = std::string_view::npos;
      for (std::size_t k = at + 1; k < n; ++k) {
        const char c = base[k];
        if (quote) {
          if (c == quote) quote = 0;
          continue;
        }
        if (c == '"' || c == '\'') {
          quote = c;
          last = c;
          continue;
        }
        if (c == '>') {
          next = k + 1;
          break;
        }
        if (!is_xml_space(c)) last = c;
      }
      if (next != std::string_view::npos && last != '/') ++depth;
    }
    if (next == std::string_view::npos) break;
    i = next;
  }
  return out;
}

std::string_view local_part(std::string_view name) {
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

namespace {
pugi::xml_node node_of(pugi::xml_node_struct* n) { return pugi::xml_node(n); }
}  // namespace

std::string_view Element::name() const { return node_ ? node_of(node_).name() : ""; }

std::optional<std::string_view> Element::attribute(std::string_view name) const {
  if (!node_) return std::nullopt;
  for (auto a : node_of(node_).attributes())
    if (name == a.name()) return std::string_view(a.value());
  return std::nullopt;
}

std::optional<std::string_view> Element::attribute_local(std::string_view local) const {
  if (!node_) return std::nullopt;
  for (auto a : node_of(node_).attributes())
    if (local_part(a.name()) == local) return std::string_view(a.value());
  return std::nullopt;
}

std::string_view Element::text() const {
  if (!node_) return "";
  const auto first = node_of(node_).first_child();
  if (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata) return first.value();
  return "";
}

std::vector<Element> Element::children() const {
  std::vector<Element> out;
  if (!node_) return out;
  for (auto c : node_of(node_).children())
    if (c.type() == pugi::node_element) out.emplace_back(c.internal_object());
  return out;
}

Element Element::child(std::string_view local) const {
  if (!node_) return {};
  for (auto c : node_of(node_).children())
    if (c.type() == pugi::node_element && local_part(c.name()) == local)
      return Element(c.internal_object());
  return {};
}

Tree::Tree() : doc_(std::make_unique<pugi::xml_document>()) {}
Tree::~Tree() = default;
Tree::Tree(Tree&&) noexcept = default;
Tree& Tree::operator=(Tree&&) noexcept = default;

Element Tree::root() const {
  return Element(doc_->document_element().internal_object());
}

std::expected<Tree, XmlError> parse(std::string_view text, std::size_t max_nodes) {
  const auto measured = scan(text);
  if (measured.doctype) return std::unexpected(XmlError::of(XmlErrorKind::Doctype));
  if (measured.depth > MAX_DEPTH) return std::unexpected(XmlError::too_deep(measured.depth));
  if (measured.nodes > max_nodes) return std::unexpected(XmlError::too_many_nodes(max_nodes));
  Tree tree;
  // Entities other than the five predefined ones and character references are never
  // expanded: without parse_doctype a declaration would only be skipped, and the scan
  // above has refused any.
  // Tabs and line feeds in attribute values stay as written, as the writers put them.
  const unsigned options = (pugi::parse_default | pugi::parse_doctype) & ~pugi::parse_wconv_attribute;
  const auto result = tree.doc_->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!result)
    return std::unexpected(
        XmlError::malformed(result.description(), static_cast<std::size_t>(result.offset)));
  for (auto c : tree.doc_->children())
    if (c.type() == pugi::node_doctype)
      return std::unexpected(XmlError::of(XmlErrorKind::Doctype));
  if (!tree.doc_->document_element())
    return std::unexpected(XmlError::of(XmlErrorKind::NoElement));
  return tree;
}

}  // namespace folium_xfdf::xml
