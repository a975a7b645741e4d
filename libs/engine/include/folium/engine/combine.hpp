#pragma once
// What the session's combine, split and extract operations take and give, and the page
// filter of the rotate dialog and the page grid.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/engine/document.hpp"
#include "folium/engine/edit_values.hpp"
#include "folium/engine/faults.hpp"
#include "folium/engine/snapshot.hpp"
#include "folium/organize/combine.hpp"
#include "folium/render/inspect/doc_info.hpp"

namespace folium_engine {

// One file to combine; the list order is the page order of the result.
struct CombineSource {
  std::string name;  // the part's name, used in every message about it
  Buffer bytes;      // always PDF (see `Session::as_pdf`)
  // Page numbers and ranges as the print range takes them; none or blank: every page.
  std::optional<std::string> pages;
};

// Field renames of a combine: (name before, name after).
using Renames = std::vector<std::pair<std::string, std::string>>;

// One file of a split: its first and last page counted from 1, and its bytes.
struct SplitPart {
  std::size_t first = 0;
  std::size_t last = 0;
  Buffer bytes;
};

// Where a top-level bookmark starts a part.
struct BookmarkSplit {
  std::size_t page = 0;
  std::string title;
  friend bool operator==(const BookmarkSplit&, const BookmarkSplit&) = default;
};

// The document cut into parts by `rule`, each a new file dated when the snapshot was taken.
// A document that cannot be edited, or whose protection allows neither modifying nor
// assembling it, is refused.
std::expected<std::vector<SplitPart>, EditError> split(
    const Snapshot& doc, const folium_organize::import::SplitRule& rule);
// Parts no bigger than `max_bytes` as far as single-page files tell (a page larger on
// its own makes a part of its own).
std::expected<std::vector<SplitPart>, EditError> split_by_size(const Snapshot& doc,
                                                               std::uint64_t max_bytes);
// The pages top-level bookmarks lead to, sorted, one per page.
std::vector<BookmarkSplit> bookmark_splits(const Document& doc);
// The pages as a new file, refused as `split` refuses.
std::expected<Buffer, EditError> extract(const Snapshot& doc, const Pages& pages);

// 1: even page numbers (odd 0-based indices); 2: odd page numbers.
enum class PageParity : std::uint8_t { All = 0, Even = 1, Odd = 2 };
// 1: wider than high; 2: not wider than high (square pages count as portrait).
enum class PageOrientation : std::uint8_t { Any = 0, Landscape = 1, Portrait = 2 };

// The listed indices (order and repeats kept) that are pages of the summary and pass both.
std::vector<std::size_t> filter_pages(const folium_render::inspect::DocInfo& info,
                                      const std::vector<std::size_t>& pages, PageParity parity,
                                      PageOrientation orientation);

}  // namespace folium_engine
