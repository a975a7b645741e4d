#pragma once
// Page labels: the catalog's PageLabels number tree read with strict limits, a new
// numbering applied to a span of pages while the pages after it keep theirs, and one page
// number formatted in a numbering style.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/organize/error.hpp"

namespace folium_organize::labels {

using folium_cos::document::Document;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

// The numbering styles; the session's edit and the dialog pass the values, so the order
// is fixed. None labels a page with its prefix alone.
enum class LabelStyle : std::uint8_t {
  Decimal,
  UpperRoman,
  LowerRoman,
  UpperLetters,
  LowerLetters,
  None
};

// The limits that keep a hostile tree or a careless request bounded.
inline constexpr std::size_t MAX_PREFIX = 1024;          // one decoded prefix, in UTF-8 bytes
inline constexpr std::size_t MAX_RAW_PREFIX = 2050;      // one P string as stored
inline constexpr std::size_t PREFIX_BUDGET = 4'194'304;  // all prefixes of one read
inline constexpr std::size_t MAX_LABEL = 1024;           // prefix and number together
inline constexpr std::size_t MAX_DEPTH = 32;             // levels below the root node
inline constexpr std::size_t MAX_CHAIN = 32;             // references followed in a row
inline constexpr std::size_t READ_BUDGET = 200'000;      // nodes, Nums pairs and Kids read
inline constexpr std::size_t MAX_RANGES = 200'000;       // ranges written: fewer than this

// One numbering range: pages from `start` (0-based) up to the next range's start are
// labelled `prefix` followed by `first`, `first` + 1, ... in `style`.
struct LabelRange {
  std::string prefix;
  std::size_t start = 0;
  std::uint32_t first = 1;
  LabelStyle style = LabelStyle::Decimal;

  // The number of page `page` (`first` itself for style None); fails for a page before
  // the range or a number past 4,294,967,295.
  std::expected<std::uint32_t, OrganizeError> number(std::size_t page) const;

  friend bool operator==(const LabelRange&, const LabelRange&) = default;
};

// The numeric part of `number`, at most `limit` bytes; "a label exceeds 1024 UTF-8 bytes"
// when it would be longer (whatever the limit).
std::expected<std::string, OrganizeError> format_checked(LabelStyle style, std::uint32_t number,
                                                         std::size_t limit);
// The numeric part within 1024 bytes, else the decimal digits.
std::string format(LabelStyle style, std::uint32_t number);

// Reads one number-tree node into `ranges` in reading order, charging `budget`, the
// shared `visited` node references and `prefix_budget`. The first failure ends the read.
std::expected<void, OrganizeError> read_label_node(const Document& doc, const Object& node,
                                                   std::size_t depth, std::size_t& budget,
                                                   std::unordered_set<ObjRef>& visited,
                                                   std::vector<LabelRange>& ranges,
                                                   std::size_t& prefix_budget);

// The document's ranges sorted by start, one per start (the one read last); none without
// a catalog or PageLabels.
std::expected<std::vector<LabelRange>, OrganizeError> checked_ranges(const Document& doc);

// Whether every label of `sorted` over `page_count` pages fits, computed per range
// without formatting its pages.
std::expected<void, OrganizeError> check_spans(std::span<const LabelRange> sorted,
                                               std::size_t page_count);

// Writes `ranges` (any order) as one flat number tree, or removes PageLabels when there
// are none. Every check runs before anything is written.
std::expected<void, OrganizeError> set_page_label_ranges(Document& doc,
                                                         std::vector<LabelRange> ranges);

// Numbers pages `first` .. `last` (0-based, inclusive) from `start` (0 counts as 1) in
// `style` behind `prefix`; the pages after them keep the labels they had.
std::expected<void, OrganizeError> number_pages(Document& doc, std::size_t first, std::size_t last,
                                                LabelStyle style, std::string_view prefix,
                                                std::uint32_t start);

}  // namespace folium_organize::labels
