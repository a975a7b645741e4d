#pragma once
// Word and image comparison of two versions of a document. The library knows nothing of
// PDF: callers hand it each version's words (text, page, rectangle) or two rendered page
// images, and get back the changes, a plain-text report or the differing regions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/feature/kinds.hpp"

namespace folium_compare {

// A rectangle in a page's user space (y upwards).
struct Rect {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  bool operator==(const Rect&) const = default;
};

// One word of a document: its text, its page (from 0) and its rectangle.
struct Word {
  std::string text;
  std::uint32_t page = 0;
  Rect rect;
};

// One step of the edit script.
enum class Op : std::uint8_t {
  Equal = 0,   // a word of both documents
  Delete = 1,  // a word of the old document only
  Insert = 2,  // a word of the new document only
};

// One side of a change.
struct Side {
  // Only when this side has no words: the rectangle of the word of this document that
  // follows the change (its last word when the change is at the end); none when the
  // document has no words at all.
  std::optional<Rect> anchor;
  std::string text;         // the side's words joined with single spaces
  std::vector<Rect> rects;  // the word rectangles merged into line boxes, in word order
  std::uint32_t page = 0;   // the first word's page, else the anchor's page, else 0
};

enum class ChangeKind : std::uint8_t {
  Inserted = 0,  // words only in the new document
  Deleted = 1,   // words only in the old document
  Replaced = 2,  // words on both sides
};

struct Change {
  Side old_side;
  Side new_side;
  ChangeKind kind = ChangeKind::Replaced;
};

struct Comparison {
  std::vector<Change> changes;  // in document order
  std::size_t old_word_count = 0;
  std::size_t new_word_count = 0;

  // The number of changes of one kind.
  std::size_t count(ChangeKind kind) const;
};

// SipHash-1-3 with both keys 0 over the word's UTF-8 bytes followed by one byte 0xFF.
std::uint64_t hash(std::string_view text);

// The hash function `compare` uses; tests replace it to force collisions.
using HashFn = std::uint64_t (*)(std::string_view);

// The changes that turn `old_words` into `new_words`, found with a word-level diff. Words
// are matched by hash, and words whose hashes agree are also compared by text, so that a
// colliding pair of words still counts as a change.
Comparison compare(std::span<const Word> old_words, std::span<const Word> new_words,
                   HashFn hash_fn = &hash);

// Appends to `ops` the edit script between two lists of word hashes: common prefix and
// suffix, Myers' greedy algorithm for middles of at most 3000 words in all, and for larger
// middles cuts at words unique to both sides (at most nine levels deep, `depth` being 0 at
// the top); whatever is still too large becomes all deletes followed by all inserts.
void diff(std::span<const std::uint64_t> old_hashes, std::span<const std::uint64_t> new_hashes,
          std::vector<Op>& ops, unsigned depth = 0);

// One side of a change: the words' text and line boxes, or, without words, the anchor
// word's rectangle and page.
Side side(std::span<const Word> words, const Word* anchor);

// The report's own words, one template a line, in the order of `ReportText`; each is said
// through the caller's translation, then filled.
enum class ReportText : std::uint8_t {
  Title,
  OldFile,
  NewFile,
  Summary,
  Identical,
  Heading,
  OldText,
  NewText,
  Inserted,
  Deleted,
  Replaced,
  VisualSummary,
  VisualHeading,
};

inline constexpr folium_feature::Templates<ReportText, 13> kReportTemplates{{
    {ReportText::Title, "Compare Report"},
    {ReportText::OldFile, "Old file: {name}"},
    {ReportText::NewFile, "New file: {name}"},
    {ReportText::Summary, "{n} changes: {replaced} replaced, {inserted} inserted, {deleted} deleted."},
    {ReportText::Identical, "The documents' text is identical."},
    {ReportText::Heading, "{number}. {kind} (old page {old}, new page {new})"},
    {ReportText::OldText, "Old: {text}"},
    {ReportText::NewText, "New: {text}"},
    {ReportText::Inserted, "Inserted"},
    {ReportText::Deleted, "Deleted"},
    {ReportText::Replaced, "Replaced"},
    {ReportText::VisualSummary, "{n} differences in what the pages show."},
    {ReportText::VisualHeading, "{number}. What the page shows differs (new page {page})"},
}};
static_assert(folium_feature::in_kind_order(kReportTemplates));

// The plain-text report of a comparison: the text changes, then the differences in what the
// pages show, given as the (0-based) new page of each, numbered after the text changes. The
// report's words go through `translate` (English by default); names and texts of the
// documents are data and are not translated.
std::string report(const Comparison& comparison, std::string_view old_name,
                   std::string_view new_name, std::span<const std::uint32_t> visual_pages = {},
                   folium_feature::Translate translate = folium_feature::english);

// An RGBA image: `pixels` should hold width * height * 4 bytes; pixels beyond a short
// buffer are not compared.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> pixels;
};

// A region in pixels of the first image, x1 and y1 exclusive.
struct Region {
  std::uint32_t x0 = 0;
  std::uint32_t y0 = 0;
  std::uint32_t x1 = 0;
  std::uint32_t y1 = 0;
  bool operator==(const Region&) const = default;
};

// The regions where two images differ by more than `threshold` in red, green or blue,
// on 8 x 8 cells of `a`; marked cells at most two cells apart join one region. Images of
// different sizes are compared by relative position. Regions come in scan order.
std::vector<Region> visual_regions(const Image& a, const Image& b, std::uint8_t threshold);

}  // namespace folium_compare
