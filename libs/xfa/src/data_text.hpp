#pragma once
// The datasets text as the merge, the rewrite and the export read it: parsed as it stands
// or, for a packet stored alone that leans on the prefixes of the XDP around it, inside a
// wrapper declaring them; and the small readers of an element's tags in that text.

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "src/xml.hpp"

namespace folium_xfa::data {

inline constexpr std::size_t kMaxDataNodes = 1000000;
inline constexpr std::size_t kMaxDataTextDepth = 1024;
inline constexpr std::string_view kWrapClose = "</folium-wrap>";

// "<folium-wrap …>", declaring the prefixes xfa and xdp.
std::string wrap_open();

// The XML reader over `text` that also refuses an element whose prefix is bound nowhere,
// as a namespace-aware reader does.
std::expected<xml::Document, xml::ParseError> parse_strict(std::string_view text);

// A parsed datasets text: the tree points into `text`, which is the wrapped copy when the
// wrapper was needed.
struct ParsedText {
  std::unique_ptr<std::string> wrapped;  // the wrapped copy, when used
  std::string_view text;
  xml::Document doc;
  bool is_wrapped() const { return wrapped != nullptr; }
};

// `text` parsed, else wrapped and parsed when `allow_wrap`; the first failure otherwise.
std::expected<ParsedText, xml::ParseError> parse_datasets_text(std::string_view text,
                                                               bool allow_wrap);

// The first element whose local name is "datasets", in the XFA data namespace first
// when `prefer_namespace`.
xml::Node find_datasets(const xml::Document& doc, bool prefer_namespace);

// The offset of the first ">" of the element's start tag outside quoted stretches, or npos.
std::size_t start_tag_end(std::string_view text, std::size_t begin, std::size_t end);
// Whether the offset starts a character (or is the end).
bool on_boundary(std::string_view text, std::size_t at);
// The element name as written in its start tag.
std::optional<std::string_view> qname(std::string_view text, std::size_t begin, std::size_t end);
// The prefix bound to the XFA data namespace in scope, or nothing (a default one too).
std::optional<std::string_view> xfa_prefix(xml::Node element);

}  // namespace folium_xfa::data
