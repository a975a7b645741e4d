#pragma once
// Writing rewritten text operators into a page: only the byte ranges of the operations a
// rewrite replaces, deletes or inserts before change, every other byte of the content stays,
// and the page object then takes the new /Contents (and, where a rewrite needs it, its
// resources as a direct dictionary).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <variant>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/edit/error.hpp"

namespace folium_edit::text {

// Replacing one line: the anchor is replaced by `ops` (even when it is also in `remove`),
// the other operations in `remove` go.
struct LineSplice {
  std::size_t anchor = 0;
  std::vector<folium_content::Op> ops;
  std::set<std::size_t> remove;
};
// Re-flowing a paragraph: an anchor in `remove` is replaced by `ops`; an anchor outside it
// stays and `ops` go in just before it; the other operations in `remove` go.
struct ParagraphSplice {
  std::size_t anchor = 0;
  std::vector<folium_content::Op> ops;
  std::set<std::size_t> remove;
};
// Moving paragraphs: each mapped operation gives way to its list (an empty list deletes it).
struct MoveSplice {
  std::map<std::size_t, std::vector<folium_content::Op>> replace;
};
using SpliceChoice = std::variant<LineSplice, ParagraphSplice, MoveSplice>;

// The new bytes of each content stream of `content` after the rewrite, `ops` being
// `content.parse()`'s operations. New operations are written with `write_op`, after a line
// feed when the byte before them is not white space, so that they cannot fuse with a
// preceding token.
std::vector<std::vector<std::uint8_t>> splice(const folium_content::Pieces& content,
                                              std::span<const folium_content::Op> ops,
                                              SpliceChoice choice);

// What a rewrite changes in the page object: /Contents always, /Resources (stored as a
// direct dictionary) only when given. A line replacement gives resources only when it
// substituted a font, a re-flow only when it added or changed a font resource, a re-style
// always, a move never.
struct PageUpdate {
  folium_cos::object::Object contents;
  std::optional<folium_cos::object::Dict> resources;
};

// Stores `update` in the page object `page`; a page object that is neither a dictionary nor
// a stream gives the object layer's error and nothing is stored.
std::expected<void, EditError> update_dict(folium_cos::document::Document& doc,
                                           folium_cos::object::ObjRef page, PageUpdate update);

}  // namespace folium_edit::text
