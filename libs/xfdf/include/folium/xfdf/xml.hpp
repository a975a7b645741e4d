#pragma once
// A read-only XML tree for files that come from outside: elements matched by local name,
// attributes looked up by their plain name, an element's text taken from its first child.
// Parsing refuses document type declarations (so no entity is ever expanded or fetched),
// and a file that would build more nodes than the limit or nest deeper than it is refused
// before a tree is built.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/feature/error_base.hpp"

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

namespace folium_xfdf::xml {

inline constexpr std::size_t MAX_NODES = 2'000'000;
inline constexpr std::size_t MAX_DEPTH = 1024;

// What one pass over the bytes finds without building a tree.
struct Scan {
  std::size_t depth = 0;    // the deepest element nesting
  std::size_t nodes = 0;    // elements, comments, instructions, CDATA and text runs
  bool doctype = false;     // a "<!DOCTYPE" declaration was met
};
Scan scan(std::string_view text);

// The part of a qualified name after its last ":".
std::string_view local_part(std::string_view name);

class Element {
 public:
  Element() = default;
  explicit Element(pugi::xml_node_struct* node) : node_(node) {}
  explicit operator bool() const { return node_ != nullptr; }

  std::string_view name() const;
  std::string_view local_name() const { return local_part(name()); }
  // The attribute written exactly `name` (no prefix).
  std::optional<std::string_view> attribute(std::string_view name) const;
  // The first attribute whose local name is `local`, whatever its prefix.
  std::optional<std::string_view> attribute_local(std::string_view local) const;
  // The text of the first child node when that is text (or CDATA), else empty.
  std::string_view text() const;
  std::vector<Element> children() const;
  // The first child element with the local name `local`.
  Element child(std::string_view local) const;

 private:
  pugi::xml_node_struct* node_ = nullptr;
};

enum class XmlErrorKind : std::uint8_t {
  Doctype,
  TooDeep,       // `depth`
  TooManyNodes,  // `limit`
  Malformed,     // `error`: the parser's own words, and the byte `offset`
  NoElement,
};

inline constexpr folium_feature::Templates<XmlErrorKind, 5> kXmlTemplates{{
    {XmlErrorKind::Doctype, "document type declarations are not accepted"},
    {XmlErrorKind::TooDeep, "elements nest {depth} deep"},
    {XmlErrorKind::TooManyNodes, "more than {limit} XML nodes"},
    {XmlErrorKind::Malformed, "{error} at byte {offset}"},
    {XmlErrorKind::NoElement, "no document element"},
}};
static_assert(folium_feature::in_kind_order(kXmlTemplates));

// Why the reader refused a file: a kind, the numbers it names and the parser's words.
class XmlError : public folium_feature::ErrorBase<XmlError, XmlErrorKind, kXmlTemplates> {
 public:
  static XmlError too_deep(std::size_t depth) {
    return with(Kind::TooDeep, &XmlError::number_, depth);
  }
  static XmlError too_many_nodes(std::size_t limit) {
    return with(Kind::TooManyNodes, &XmlError::number_, limit);
  }
  static XmlError malformed(std::string error, std::size_t offset) {
    return with(Kind::Malformed, &XmlError::text_, std::move(error), &XmlError::number_, offset);
  }

  folium_feature::Args args(folium_feature::Translate) const {
    switch (kind()) {
      case Kind::TooDeep: return {{"depth", folium_feature::number(number_)}};
      case Kind::TooManyNodes: return {{"limit", folium_feature::number(number_)}};
      case Kind::Malformed:
        return {{"error", folium_feature::data(text_)}, {"offset", folium_feature::number(number_)}};
      default: return {};
    }
  }
  friend bool operator==(const XmlError&, const XmlError&) = default;

 private:
  using ErrorBase::ErrorBase;
  std::uint64_t number_ = 0;
  std::string text_;
};

class Tree {
 public:
  Tree();
  ~Tree();
  Tree(Tree&&) noexcept;
  Tree& operator=(Tree&&) noexcept;
  Element root() const;

 private:
  friend std::expected<Tree, XmlError> parse(std::string_view, std::size_t);
  std::unique_ptr<pugi::xml_document> doc_;
};

// Why the reader refused the text (a declaration, too many nodes, malformed XML).
std::expected<Tree, XmlError> parse(std::string_view text, std::size_t max_nodes = MAX_NODES);

}  // namespace folium_xfdf::xml
