#pragma once
// How page organisation finds the pages of a document and writes a page order back.
// Every operation walks the tree anew on the caller's thread; nothing is cached.

#include <cstddef>
#include <expected>
#include <span>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/organize/error.hpp"

namespace folium_organize {

using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

// The keys a page takes from its ancestors, in the order they are gathered.
inline constexpr const char* INHERITABLE[] = {"Resources", "MediaBox", "CropBox", "Rotate"};

// Walks examine at most this many distinct nodes (pages and intermediate nodes), which
// bounds the work on a hostile tree.
inline constexpr std::size_t MAX_TREE_NODES = 1'000'000;

// One page in page-tree order: its object and the inheritable values it receives, each
// from the nearest node on its path that has it (its own first), stored as found.
struct PageEntry {
  ObjRef reference;
  Dict inherited;
  friend bool operator==(const PageEntry&, const PageEntry&) = default;
};
using PageList = std::vector<PageEntry>;

// The page-tree root: the catalog's Pages reference. NoPageTree when the trailer's Root
// is not a reference, the catalog is not a dictionary (or stream) or Pages is missing or
// not a reference.
std::expected<ObjRef, OrganizeError> pages_root(const Document& doc);

// The pages in page-tree order: the model's page list (folium_model::page_list), one entry
// for each place the tree lists a page at. Fails only as `pages_root` does.
std::expected<PageList, OrganizeError> walk(const Document& doc);

// The length of `walk`'s list, without gathering the inherited values.
std::expected<std::size_t, OrganizeError> page_count(const Document& doc);

// Makes `pages` the whole tree, flat under the root: each page gets the inherited values
// it lacks and Parent set to the root; the root gets Type, Kids and Count and loses the
// inheritable keys and Parent. A page named again gets a copy of its own there. A page
// or root that is not a dictionary fails with the not-a-dictionary error (pages rewritten
// before stay rewritten). When the root itself is listed as a page (a tree of one page
// without Kids), the pages go under a new root that the catalog then names.
std::expected<void, OrganizeError> rebuild(Document& doc, std::span<const PageEntry> pages);

// Whether `destination` (an explicit destination, or an action or destination dictionary
// holding D, possibly by reference) leads to one of `pages`. Named destinations give false.
bool goes_to(const Document& doc, const Object& destination, std::span<const ObjRef> pages);

}  // namespace folium_organize
