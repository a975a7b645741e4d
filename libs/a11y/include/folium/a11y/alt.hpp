#pragma once
// The structure tree as the accessibility features read it (its root, its elements in
// document order, structure types through the role map), and the figures of a document
// with their alternate texts: listing them, setting or removing the text, and making a
// figure decorative (its content an artifact, the figure out of the tree).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/a11y/error.hpp"
#include "folium/content/matrix.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/obj_ref.hpp"
#include "folium/cos/object.hpp"

namespace folium_a11y::alt {

// Walks stop at these: however a file nests or repeats its tree, a walk ends.
inline constexpr std::size_t kMaxElements = 1'000'000;  // a listing holds at most one more
// References a listing follows, repeats included: a tree naming one object millions of
// times ends as surely as one with millions of elements.
inline constexpr std::size_t kMaxReferences = 2'000'000;
inline constexpr std::size_t kRoleMapRounds = 12;

// One structure element reached through an indirect reference.
struct Element {
  folium_cos::object::Dict dict;  // a copy (a stream's dictionary for a stream)
  folium_cos::object::ObjRef id;
  std::size_t depth = 0;  // listed ancestors
  // Its own Pg when that is a reference, else the nearest ancestor's that gave one.
  std::optional<folium_cos::object::ObjRef> page;
  std::optional<folium_cos::object::ObjRef> parent;  // nearest listed ancestor
  friend bool operator==(const Element&, const Element&) = default;
};

// A copy of the catalog's StructTreeRoot dictionary, or nothing.
std::optional<folium_cos::object::Dict> tree_root(const folium_cos::document::Document& doc);

// Every element reached through a reference from the root's K, in pre-order, each once.
// A direct element dictionary is not listed: its children stand in its place. At most
// kMaxElements + 1 elements, after at most kMaxReferences references.
std::vector<Element> elements(const folium_cos::document::Document& doc);

// The root's RoleMap as a dictionary, empty when there is none.
folium_cos::object::Dict role_map(const folium_cos::document::Document& doc,
                                  const folium_cos::object::Dict& root);

// `type` mapped through `role_map` until it is one of the standard structure types, the map
// has nothing further, or kRoleMapRounds replacements were made.
std::string standard(const folium_cos::document::Document& doc,
                     const folium_cos::object::Dict& role_map, std::string_view type);

// One figure: an element whose role-mapped type is Figure.
struct Figure {
  folium_cos::object::ObjRef id;
  std::optional<std::size_t> page;          // 0-based, when its page is among the pages
  std::optional<folium_content::Rect> bbox;  // what its marked content draws, user space
  std::optional<std::string> alt;
  friend bool operator==(const Figure&, const Figure&) = default;
};

// The figures in document order; empty without a structure tree. Each figure's box costs
// one reading of its page's content.
std::vector<Figure> figures(const folium_cos::document::Document& doc);

// A copy of the figure's dictionary when object `number` is one (it need not be reachable).
std::expected<folium_cos::object::Dict, AltError> check_figure(
    const folium_cos::document::Document& doc, std::uint32_t number);

// Sets the figure's alternate text, trimmed of white space; no text, or only white space,
// removes it.
std::expected<void, AltError> set_alt(folium_cos::document::Document& doc,
                                      folium_cos::object::ObjRef figure,
                                      const std::optional<std::string>& text);

// Turns the figure's marked content on its page into an artifact, takes it out of the
// parent tree and out of its parent's K. Writes in steps; the caller's working copy makes
// the edit whole.
std::expected<void, AltError> mark_decorative(folium_cos::document::Document& doc,
                                              folium_cos::object::ObjRef figure);

// Replaces `figure` by null in the parent tree's entry for `key` (the top node's Nums only).
std::expected<void, folium_cos::CosError> clear_parent_tree(folium_cos::document::Document& doc,
                                                            std::int64_t key,
                                                            folium_cos::object::ObjRef figure);

// The marked-content identifiers in the element's own K.
std::vector<std::int64_t> mcids(const folium_cos::object::Dict& element);

// The page's content streams decoded and joined (a line feed after each of an array's).
std::vector<std::uint8_t> page_content(const folium_cos::document::Document& doc,
                                       const folium_cos::object::Dict& page);

}  // namespace folium_a11y::alt
