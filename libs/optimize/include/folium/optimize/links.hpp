#pragma once
// Links and bookmarks that lead nowhere inside the document, and named destinations that
// nothing uses: the two clean-ups of an optimisation that edit the navigation.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"

namespace folium_optimize::links {

using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

// Name trees deeper than this are not read; outline walks look at this many items at most.
inline constexpr std::size_t MAX_TREE_DEPTH = 64;
inline constexpr std::size_t MAX_OUTLINE_ITEMS = 100000;

struct PageSet {
  std::unordered_set<ObjRef> refs;
  std::size_t count = 0;
};
using Names = std::unordered_set<std::string>;

// The bytes of a string or a name, else nothing.
std::optional<std::string> dest_name(const Object& destination);
// A link's or bookmark's destination: its /Dest, else the /D of a GoTo action, resolved.
std::optional<Object> destination(const folium_cos::document::Document& doc, const Dict& entries);
// Whether `destination` leads to a page of the set or to a known name.
bool valid(const Object& destination, const PageSet& pages, const Names& known);
// The root of the catalog's /Names /Dests tree, unresolved.
std::optional<Object> names_tree(const folium_cos::document::Document& doc, const Dict& catalog);
// The tree's (name, value as written) entries, breadth first.
std::vector<std::pair<std::string, Object>> tree_entries(const folium_cos::document::Document& doc,
                                                         const Object& root);
// Adds the destination names `object` and its direct parts use.
void referenced_names(const Object& object, Names& names);

// Removes link annotations whose target is not in the document and the target of
// bookmarks that point nowhere: (links removed, bookmarks cleared).
std::expected<std::pair<std::size_t, std::size_t>, folium_cos::CosError> remove_invalid(
    folium_cos::document::Document& doc, std::span<const ObjRef> pages);

// Removes named destinations that nothing names; gives how many.
std::expected<std::size_t, folium_cos::CosError> remove_unreferenced_dests(
    folium_cos::document::Document& doc);

}  // namespace folium_optimize::links
