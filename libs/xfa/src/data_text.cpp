// Reading the datasets text for the writers and the export.

#include "src/data_text.hpp"

#include "folium/xfa/data.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::data {

// Binds the xfa and xdp prefixes, so a fragment that uses them undeclared can parse inside;
// kWrapClose must close the same element.
std::string wrap_open() {
  return "<folium-wrap xmlns:xfa=\"" + std::string(kDataNamespace) + "\" xmlns:xdp=\"" +
         std::string(kXdpNamespace) + "\">";
}

// Also refuses an element whose prefix is bound to no namespace: "<a:b/>" alone fails, with its
// own start as the error position.
std::expected<xml::Document, xml::ParseError> parse_strict(std::string_view text) {
  auto doc = xml::Document::parse(text, kMaxDataNodes);
  if (!doc) return doc;
  for (std::uint32_t i = 0; i < doc->size(); ++i) {
    const xml::NodeData& d = doc->data(i);
    if (d.kind == xml::NodeKind::Element && !d.prefix.empty() && d.uri.empty())
      return std::unexpected(xml::ParseError{xml::ParseError::Kind::Malformed, d.begin_byte});
  }
  return doc;
}

// ParsedText carries the text its node offsets refer to. Unwrapped, that is a view of the caller's
// text, which must outlive the result.
std::expected<ParsedText, xml::ParseError> parse_datasets_text(std::string_view text,
                                                               bool allow_wrap) {
  auto plain = parse_strict(text);
  if (plain) return ParsedText{nullptr, text, std::move(*plain)};
  if (!allow_wrap) return std::unexpected(plain.error());
  // On the heap, so the view stays valid when the pointer is moved into the result.
  auto copy = std::make_unique<std::string>(wrap_open());
  copy->append(text);
  copy->append(kWrapClose);
  const std::string_view view(*copy);
  auto wrapped = parse_strict(view);
  // The first error is returned, as its position refers to the caller's text and not to the
  // wrapped copy.
  if (!wrapped) return std::unexpected(plain.error());
  return ParsedText{std::move(copy), view, std::move(*wrapped)};
}

// Searches in document order; with prefer_namespace, an element in another namespace is kept only
// as a fallback.
xml::Node find_datasets(const xml::Document& doc, bool prefer_namespace) {
  xml::Node any;
  for (std::uint32_t i = 0; i < doc.size(); ++i) {
    const xml::Node n = doc.node(i);
    if (!n.is_element() || n.local_name() != "datasets") continue;
    if (!prefer_namespace || n.namespace_uri() == kDataNamespace) return n;
    if (!any) any = n;
  }
  return any;
}

// A ">" inside a quoted value does not end the tag: `<a b="x>y">` gives 10, not 7. `begin` must
// therefore lie outside any quotes.
std::size_t start_tag_end(std::string_view text, std::size_t begin, std::size_t end) {
  end = std::min(end, text.size());
  char quote = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

// UTF-8 continuation bytes are 0x80 to 0xBF, so cutting before one would split a character.
bool on_boundary(std::string_view text, std::size_t at) {
  if (at > text.size()) return false;
  if (at == text.size()) return true;
  const auto b = static_cast<unsigned char>(text[at]);
  return b < 0x80 || b >= 0xC0;
}

std::optional<std::string_view> qname(std::string_view text, std::size_t begin, std::size_t end) {
  end = std::min(end, text.size());
  if (begin >= end || text[begin] != '<') return std::nullopt;
  std::size_t i = begin + 1;
  while (i < end) {
    const char c = text[i];
    if (c == '/' || c == '>' || text::space_at(text, i) > 0) break;
    ++i;
  }
  // Refuses an empty name, as in "</a>", and one that reaches the end of the range undelimited.
  if (i == begin + 1 || i >= end) return std::nullopt;
  return text.substr(begin + 1, i - begin - 1);
}

std::optional<std::string_view> xfa_prefix(xml::Node element) {
  for (const xml::Namespace& ns : element.in_scope_namespaces()) {
    if (ns.uri != kDataNamespace) continue;
    if (ns.prefix.empty()) return std::nullopt;
    return ns.prefix;
  }
  return std::nullopt;
}

}  // namespace folium_xfa::data
