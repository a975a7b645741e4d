#include "folium/fiscal/fill.hpp"
#include "folium/fiscal/xml_tree.hpp"

#include <cstring>

#include "folium/cos/utf8.hpp"

namespace folium_fiscal {

namespace {

// What the viewer needs of a file: comments and processing instructions as nodes of
// their own (a comment first child is not a value), a lone blank child kept (a blank
// value is an answer, not a missing one), and document type declarations as nodes so
// that they can be refused.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_ws_pcdata_single | pugi::parse_doctype;

// The error of `kind` at a byte offset, its line and column both from 1, the column
// counted in characters.
XmlError at_offset(XmlErrorKind kind, std::string reason, std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  std::size_t column = 1;
  for (std::size_t i = line_start; i < offset;) {
    (void)folium_cos::utf8::next_char(text, i);
    ++column;
  }
  return XmlError{kind, std::move(reason), line, column};
}

// The layout's own reading: white space between elements is the old layout and goes.
constexpr unsigned kLayoutOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration;

struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, std::size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

}  // namespace

std::optional<std::string> indented_xml(std::string_view text) {
  // The viewer's own reading decides what is XML (it refuses document type declarations).
  if (!parse_xml(text)) return std::nullopt;
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size(), kLayoutOptions, pugi::encoding_utf8))
    return std::nullopt;
  StringWriter out;
  doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  while (!out.text.empty() && out.text.back() == '\n') out.text.pop_back();
  return std::move(out.text);
}

std::expected<XmlTree, XmlError> parse_xml(std::string_view text) {
  auto doc = std::make_shared<pugi::xml_document>();
  const pugi::xml_parse_result result =
      doc->load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (!result) {
    return std::unexpected(
        at_offset(XmlErrorKind::Malformed, result.description(), text,
                  result.offset < 0 ? 0 : static_cast<std::size_t>(result.offset)));
  }
  for (pugi::xml_node n = doc->first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_doctype) continue;
    // The node's offset points into its value; the declaration starts at the "<!" before.
    std::size_t at = n.offset_debug() < 0 ? 0 : static_cast<std::size_t>(n.offset_debug());
    if (at > text.size()) at = text.size();
    const std::size_t open = text.rfind("<!", at);
    if (open != std::string_view::npos) at = open;
    return std::unexpected(at_offset(XmlErrorKind::DocumentType, {}, text, at));
  }
  return XmlTree(std::move(doc));
}

std::string_view local_name(const char* name) {
  const std::string_view s = name == nullptr ? std::string_view{} : std::string_view(name);
  const auto colon = s.rfind(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

std::optional<std::string> first_text(pugi::xml_node element) {
  const pugi::xml_node child = element.first_child();
  if (!child || (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata))
    return std::nullopt;
  return std::string(folium_cos::utf8::trim_white_space(child.value()));
}

pugi::xml_node child_element(pugi::xml_node element, std::string_view name) {
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local_name(c.name()) == name) return c;
  return {};
}

pugi::xml_node next_in_order(pugi::xml_node node, pugi::xml_node root) {
  if (pugi::xml_node child = node.first_child()) return child;
  for (pugi::xml_node n = node; n && n != root; n = n.parent())
    if (pugi::xml_node sibling = n.next_sibling()) return sibling;
  return {};
}

pugi::xml_node first_element(pugi::xml_node root, std::string_view name, std::string_view other) {
  for (pugi::xml_node n = next_in_order(root, root); n; n = next_in_order(n, root)) {
    if (n.type() != pugi::node_element) continue;
    const std::string_view local = local_name(n.name());
    if (local == name || (!other.empty() && local == other)) return n;
  }
  return {};
}

bool is_namespace_declaration(const pugi::xml_attribute& attribute) {
  const std::string_view name = attribute.name();
  return name == "xmlns" || name.starts_with("xmlns:");
}

}  // namespace folium_fiscal
