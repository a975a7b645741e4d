#pragma once
// The version and page list of a plain document read from our object layer, as the
// rasteriser's reader would list them, so that an open need not wait for that reader.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/model/pages.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/render/structure/structure.hpp"

namespace folium_render::inspect::detail {

// The nodes of a page tree that the structure view's own walk (`Structure::page_ids`) reads
// the same way: its inner nodes, /Type /Pages, and its pages, /Type /Page, each named by the
// generation the view answers to.
struct PageTree {
  std::vector<structure::ObjId> inner;  // in the order of the walk, the root first
  std::vector<structure::ObjId> pages;  // in page order
};

struct PlainPages {
  std::string version;
  std::vector<PageInfo> pages;
  // The tree, when the view's walk would list exactly `pages` from it.
  std::optional<PageTree> tree;
  // Whether the pages were taken from the object layer's walk handed over (`listed` below).
  bool from_listed = false;
};

// The version ("1.7") and pages of `doc`, opened from `bytes`, when the file is plain:
// it begins with a "%PDF-d.d" line, is not encrypted, opened without repairs, and its page
// tree is consistent (every node's /Count is the pages below it, no node twice, at most 64
// levels, kids by reference) with every entry the page list reads written plainly (boxes
// as arrays of numbers, /Rotate as an integer, names, a /Parent chain without cycles).
// The rasteriser's reader gives exactly this list for such a file. Nothing for any other
// file: its reader then decides. `kept` gives objects already loaded (as in LazyStructure).
// `listed`, when given, is the object layer's walk of the same tree (`folium_model::page_list`
// of an unedited store of the same bytes): where its pages are provably the ones this walk
// lists, they are taken as they are and only the tree's inner nodes are read; where it
// cannot vouch for them, the tree is walked here.
std::optional<PlainPages> plain_pages(std::span<const std::uint8_t> bytes,
                                      const folium_cos::document::Document& doc,
                                      const structure::LazyStructure::Kept& kept,
                                      const folium_model::PageList* listed = nullptr);

}  // namespace folium_render::inspect::detail
