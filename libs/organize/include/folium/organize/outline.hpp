#pragma once
// The document outline (bookmark tree): reading it leniently and changing it by path.
// Every changing operation leaves Parent, Prev, Next, First, Last and Count consistent.
// The operations are not atomic: a later step's failure leaves the earlier writes, and
// the session drops its working copy then. Every chain walk carries a visited set, so a
// cyclic outline costs no more than its number of objects.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/organize/outline_error.hpp"

namespace folium_organize::outline {

using folium_cos::document::Document;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

using Visited = std::unordered_set<ObjRef>;

// One tagged heading to make a bookmark from: level 1 is the top heading level.
struct OutlineEntry {
  std::string title;
  std::size_t page = 0;
  std::optional<ObjRef> element;  // the heading's structure element
  std::uint8_t level = 1;
  // Where on the page the entry points, user space (left, top): /XYZ left top, the zoom
  // kept; none points at the page with nothing changed.
  std::optional<std::array<double, 2>> at;
  friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};

// The catalog's Outlines when it is a reference (a direct dictionary counts as none).
std::optional<ObjRef> outline_root(const Document& doc);

// The node's First and then its Next chain, following references only. Each item is
// added to `visited`; the chain ends at an item met before or one that is not a
// dictionary. Callers start `visited` with the node itself.
std::vector<ObjRef> children_of(const Document& doc, ObjRef node, Visited& visited);

// The item at a non-empty path and the node it hangs from; NoSuchBookmark (with the whole
// path) when the outline has no such item.
std::expected<std::pair<ObjRef, ObjRef>, OutlineError> resolve_path(const Document& doc,
                                                                    const Path& path);

// The node that holds children at `path`: the item there, or for the empty path the
// outline root, made (and named by the catalog) when missing.
std::expected<ObjRef, OutlineError> container(Document& doc, const Path& path);

// Sets `key` of the item to `value`, or removes it for none; writes nothing when the value
// is already so. Setting on an object that is not a dictionary gives the Cos error.
std::expected<void, OutlineError> put(Document& doc, ObjRef item, std::string_view key,
                                      const std::optional<Object>& value);

// Makes `children` the parent's children in that order (Parent, Prev, Next, First, Last).
std::expected<void, OutlineError> relink(Document& doc, ObjRef parent,
                                         std::span<const ObjRef> children);

// Sets every Count: the root's the number of items visible when the outline opens, an open
// item's (one whose Count was positive) its visible descendants, a closed item's their
// negation; a node without children has none.
std::expected<void, OutlineError> recount(Document& doc);

// The destination this outline writes for a page: [page /XYZ null null null].
Object go_to(ObjRef page);
// `go_to` of the page at a 0-based index.
std::expected<Object, OutlineError> destination(const Document& doc, std::size_t page);

// Adds a bookmark titled `title` (stored untrimmed; EmptyTitle when only white space) for
// the page, at `position` among the parent's children (clamped); a closed parent opens.
// Gives the new item's path.
std::expected<Path, OutlineError> add_bookmark(Document& doc, const Path& parent,
                                               std::size_t position, std::string_view title,
                                               std::size_t page);
std::expected<void, OutlineError> rename_bookmark(Document& doc, const Path& path,
                                                  std::string_view title);
// Unlinks the item with its subtree; no object is freed.
std::expected<void, OutlineError> delete_bookmark(Document& doc, const Path& path);
// Moves the item with its subtree under `new_parent` (a path read before the move) at
// `position` counted without the item; MoveIntoItself when `from` is a prefix of
// `new_parent`. Gives the item's new path.
std::expected<Path, OutlineError> move_bookmark(Document& doc, const Path& from,
                                                const Path& new_parent, std::size_t position);
// Points the item at the page and drops its action, which would override the new target.
std::expected<void, OutlineError> set_bookmark_page(Document& doc, const Path& path,
                                                    std::size_t page);
// A new first top-level item titled `title` holding the entries nested by level (each
// under the nearest earlier entry of a smaller level), all open. NoHeadings without
// entries; a page index past the end fails before anything is written. Gives [0].
std::expected<Path, OutlineError> add_bookmark_tree(Document& doc, std::string_view title,
                                                    std::span<const OutlineEntry> entries);

}  // namespace folium_organize::outline
