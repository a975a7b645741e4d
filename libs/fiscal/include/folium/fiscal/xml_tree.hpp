#pragma once
// The XML reader the fiscal viewer uses: pugixml with the node kinds the viewer shows,
// refusing any document type declaration (so no entity can expand), and the small tree
// questions every part of the viewer asks (local names, first text, document-order walks).

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <pugixml.hpp>

#include "folium/feature/error_base.hpp"

namespace folium_fiscal {

// A failed parse, in the shared error shape (folium/feature/kinds.hpp): the reader's own
// description of the fault, shown as data, or a refused document type declaration, each
// with the line and column (both from 1, the column counted in characters) where it is.
enum class XmlErrorKind : std::uint8_t { Malformed, DocumentType };

inline constexpr folium_feature::Templates<XmlErrorKind, 2> kXmlTemplates{{
    {XmlErrorKind::Malformed, "{reason} (line {line}, column {column})"},
    {XmlErrorKind::DocumentType,
     "document type declarations are not allowed (line {line}, column {column})"},
}};
static_assert(folium_feature::in_kind_order(kXmlTemplates));

class XmlError : public folium_feature::ErrorBase<XmlError, XmlErrorKind, kXmlTemplates> {
 public:
  XmlError() = default;
  XmlError(Kind kind, std::string reason, std::size_t line, std::size_t column)
      : ErrorBase(kind), reason(std::move(reason)), line(line), column(column) {}

  std::string reason;  // the reader's description, for `Malformed`
  std::size_t line = 1;
  std::size_t column = 1;

  folium_feature::Args args(folium_feature::Translate) const {
    return {{"reason", folium_feature::data(reason)},
            {"line", folium_feature::number(line)},
            {"column", folium_feature::number(column)}};
  }
  friend bool operator==(const XmlError&, const XmlError&) = default;
};

// A parsed document, shared read-only.
using XmlTree = std::shared_ptr<const pugi::xml_document>;

// Parses a whole UTF-8 text: comments, processing instructions and a lone blank text
// child are kept; entity and character references are resolved. A document type
// declaration anywhere is refused ("document type declarations are not allowed (line 2,
// column 1)") before anything could expand. Nesting is not limited by the reader, which
// keeps no recursion; the walks below keep none either.
std::expected<XmlTree, XmlError> parse_xml(std::string_view text);

// The text laid out one element a line, each indented two blanks per level of nesting
// (an element holding only text stays on its line), with its comments, processing
// instructions and declaration; nothing when it does not parse as `parse_xml` reads it.
std::optional<std::string> indented_xml(std::string_view text);

// The text after the last ":" of a node or attribute name.
std::string_view local_name(const char* name);

// The text of `element`'s first child when that child is a text node (plain or CDATA),
// with Unicode white space removed at both ends; nothing otherwise.
std::optional<std::string> first_text(pugi::xml_node element);

// The first direct child element of `element` whose local name is `name`, compared
// exactly; a null node when there is none.
pugi::xml_node child_element(pugi::xml_node element, std::string_view name);

// The node after `node` in document order (pre-order) below `root`; null at the end.
pugi::xml_node next_in_order(pugi::xml_node node, pugi::xml_node root);

// The first element in document order below `root` whose local name is one of the two
// names (the second may be empty); a null node when there is none.
pugi::xml_node first_element(pugi::xml_node root, std::string_view name,
                             std::string_view other = {});

// True for an attribute that declares a namespace ("xmlns" or "xmlns:p").
bool is_namespace_declaration(const pugi::xml_attribute& attribute);

}  // namespace folium_fiscal
