#pragma once
// Combining documents into a new one: one bookmark per part above a copy of the part's
// own bookmarks, the parts' attachments, the first part's print standard when all parts
// agree on it, identical resources merged and colliding field names renamed.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/organize/copier.hpp"
#include "folium/organize/error.hpp"
#include "folium/organize/pdfx.hpp"

namespace folium_organize::import {

// Source outlines are read down to this depth (levels 0 to 32) and to this many items.
inline constexpr std::size_t MAX_OUTLINE_DEPTH = 33;
inline constexpr std::size_t MAX_OUTLINE_ITEMS = 10000;
// Name trees are read down to this depth, each node once, and to this many entries.
inline constexpr std::size_t MAX_NAME_TREE_READ_DEPTH = 33;
inline constexpr std::size_t MAX_NAME_TREE_ENTRIES = 200000;

using RenameList = std::vector<std::pair<std::string, std::string>>;

// One copied outline item, its destination already mapped into the combined document.
struct OutlineNode {
  std::vector<OutlineNode> children;
  std::optional<Object> title;
  std::optional<Object> colour;
  std::optional<Object> flags;
  std::optional<Object> destination;
  bool open = false;
};

// One part as the combined outline sees it.
struct Mark {
  std::string title;
  std::vector<OutlineNode> nodes;
  ObjRef first_page;
};

// The top-level items of the source's outline, destinations mapped through `page_map`.
std::vector<OutlineNode> source_outline(const Document& source, const RefMap& page_map);
// One chain of siblings from `first` at `depth`, reading at most `budget` items.
std::vector<OutlineNode> outline_level(Copier& copier, std::optional<ObjRef> first,
                                       std::size_t depth, std::size_t& budget);
// The outline of one bookmark per mark above the mark's nodes; the catalog opens it.
std::expected<void, OrganizeError> add_outline(Document& doc, const std::vector<Mark>& marks);

struct WrittenLevel {
  std::optional<ObjRef> first;
  std::optional<ObjRef> last;
  std::size_t count = 0;
};
// Writes one item per node beneath `parent`, recursively.
std::expected<WrittenLevel, OrganizeError> write_outline_level(Document& doc, ObjRef parent,
                                                               const std::vector<OutlineNode>& nodes);

// One entry of a name tree: the key's raw bytes and its value as written.
using NameEntry = std::pair<std::string, Object>;
// Appends the entries of the name tree at `node`: a node's own Names before its Kids'.
// Each node is read once and reading stops at MAX_NAME_TREE_ENTRIES entries.
void name_tree_entries(const Document& doc, const Object& node, std::size_t depth,
                       std::vector<NameEntry>& entries);
// Appends the source's embedded files, their values copied into `target`.
void collect_attachments(Document& target, const Document& source,
                         std::vector<NameEntry>& entries);
// Writes the entries as the embedded-files name tree, clashing names made unique.
std::expected<void, OrganizeError> set_attachments(Document& target,
                                                   std::vector<NameEntry> entries);

// What carries the first part's print standard at the end.
struct Standard {
  pdfx::PrintStandard standard;
  std::optional<Document> source;  // kept only when there are output intents to copy
  RefMap object_map;
};

// Adds parts one at a time; `finish` gives the combined document.
class Combiner {
 public:
  Combiner();
  static Combiner create() { return Combiner(); }

  // Adds the pages at `pages` (all when none) of `source` under `name`.
  std::expected<void, OrganizeError> add(std::string_view name, const Document& source,
                                         const std::optional<std::vector<std::size_t>>& pages);
  std::expected<std::pair<Document, RenameList>, OrganizeError> finish_with_renames() &&;
  std::expected<Document, OrganizeError> finish() &&;

 private:
  Document combined_;
  std::vector<Mark> marks_;
  std::vector<NameEntry> attachments_;
  RenameList renames_;
  std::optional<Standard> standard_;
  bool agree_ = true;
};

// One part of a grouped combine; items with one key name one source document.
struct CombineItem {
  std::string name;
  const Document* document = nullptr;
  std::uint64_t key = 0;
  std::optional<std::vector<std::size_t>> pages;
};

struct CombineOutcome {
  Document document;
  RenameList renames;
};

// Combines the parts in order, importing each source once with the pages of all its items.
std::expected<CombineOutcome, OrganizeError> combine_grouped_with(std::span<const CombineItem> items,
                                                                  bool keep_names);

// How a document is cut: every N pages (0 counts as 1), or before each listed page.
struct SplitRule {
  enum class Kind : std::uint8_t { Every, At };
  Kind kind = Kind::Every;
  std::size_t every = 1;
  std::vector<std::size_t> at;
  static SplitRule every_n(std::size_t n) { return {Kind::Every, n, {}}; }
  static SplitRule at_pages(std::vector<std::size_t> pages) {
    return {Kind::At, 0, std::move(pages)};
  }
};

// A half-open range of 0-based page indices.
struct PageRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const PageRange&, const PageRange&) = default;
};

// Consecutive non-empty ranges covering every page once.
std::vector<PageRange> split_ranges(std::size_t page_count, const SplitRule& rule);

// A new document of the listed pages (in that order) with the source's title, author,
// subject and keywords and its print standard, without the XObjects no page draws.
std::expected<Document, OrganizeError> extract_pages(const Document& source,
                                                     std::span<const std::size_t> pages);

}  // namespace folium_organize::import
