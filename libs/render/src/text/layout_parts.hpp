#pragma once
// The stages of `arrange` that live in their own files: run merging, line assembly and the
// ordering of colliding ranges. Shared by layout.cpp, layout_merge.cpp, lines.cpp, collide.cpp
// and their tests.

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/render/text/layout.hpp"
#include "folium/render/text/page_text.hpp"
#include "text/float_order.hpp"

namespace folium_render::text::layout {

using detail::nan_max;
using detail::nan_min;
using detail::rect_union;
using detail::total_less;
using detail::total_order_key;

/// The height used for every tolerance: the box height, at least 0.1 (0.1 when not a number).
[[nodiscard]] inline float glyph_height(const Rect& r) noexcept {
  const float d = r.y1 - r.y0;
  return d > 0.1F ? d : 0.1F;
}

using Range = std::pair<std::uint64_t, std::uint64_t>;

/// Ranges of other runs merged into a run, in merge order.
struct SegExtra {
  std::vector<Range> ranges;
};

/// One run: consecutive kept glyphs start..end that continue one another, plus the ranges of
/// the runs merged into it.
struct Seg {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  Rect rect;
  std::unique_ptr<SegExtra> extra;
  float height = 0.1F;
};

/// Character classes of one glyph, as bits.
enum GlyphClass : std::uint8_t {
  class_cjk = 1,
  class_complex = 2,
  class_rtl = 4,
  class_blank = 8,
};

/// The classes of a glyph's text (a class when any character is in it; blank when the text is
/// empty or white space only).
[[nodiscard]] std::uint8_t classify(std::string_view text) noexcept;

/// The kept glyphs of one `arrange` call, indexed by kept position.
struct KeptGlyphs {
  /// The box each kept glyph is laid out with (its reading-frame box).
  std::span<const Rect> rects;
  /// Its text, viewed where the caller keeps it.
  std::span<const std::string_view> texts;
  std::vector<std::uint8_t> classes;
  /// Where `rects` and `texts` live when overprinted copies were dropped; when every glyph
  /// is kept they view the caller's lists and these stay empty.
  std::vector<Rect> own_rects;
  std::vector<std::string_view> own_texts;

  [[nodiscard]] const Rect& rect(std::uint64_t k) const noexcept { return rects[k]; }
};

/// A piece of a line for collide: a slice of the group output buffer.
struct Unit {
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;
  std::uint64_t key = 0;
  float x = 0.0F;
};

/// One range of a group of colliding ranges.
struct Row {
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;
  std::uint64_t first = 0;
  std::uint64_t lead = 0;
  float x0 = 0.0F;
  float x1 = 0.0F;
};

inline constexpr std::uint64_t none = std::numeric_limits<std::uint64_t>::max();

/// Working lists reused for every run of one `arrange` call (cleared, never shrunk), so that
/// assembling a page's lines does not allocate per line.
struct Scratch {
  std::vector<Range> visible;
  std::vector<std::uint64_t> thin;
  /// A line's gaps as `total_order_key`s, whose integer order is the gaps' total order.
  std::vector<std::int32_t> gaps;
  std::vector<std::uint64_t> merged;
  std::vector<std::uint64_t> line;
  std::vector<std::uint64_t> forced;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  std::vector<std::uint64_t> parent;
  std::vector<std::uint64_t> head;
  std::vector<std::uint64_t> link;
  std::vector<Row> rows;
  std::vector<std::uint64_t> range_positions;
  std::vector<Unit> units;
  std::vector<std::uint64_t> group_out;
  std::vector<std::uint8_t> marks;
};

/// The layout of one flow whose glyphs are all present: `indices` are page glyph indices,
/// each with its reading-frame box and its text at the same place of `boxes` and `texts`,
/// and `top` the smallest page-space top edge among them. `arrange_flow` without its checks,
/// for callers that gather the boxes and texts in one pass over the glyphs.
[[nodiscard]] Flow arrange_prepared(std::span<const std::uint64_t> indices,
                                    std::span<const Rect> boxes,
                                    std::span<const std::string_view> texts, float top,
                                    bool upright, std::uint8_t orientation);

/// Run merging: runs on one line that touch or overlap are merged, repeatedly, always merging
/// the first pair (a, b) in list order that passes the tests, b into a. `runs` is replaced by
/// the surviving runs in their order. Near-linear: a grid finds the neighbours of a run and a
/// queue by list position replays the first-pair order without rescanning.
void merge_runs(std::vector<Seg>& runs);

/// The three tests under which run b merges into run a.
[[nodiscard]] bool runs_merge(const Seg& a, const Seg& b) noexcept;

/// Merges b into a: union of boxes, larger height, b's ranges appended to a's.
void absorb(Seg& a, Seg& b);

/// A column piece: runs stacked one below the other that overlap horizontally.
struct Block {
  std::vector<std::uint64_t> segs;
  Rect rect;
};

/// Stacks runs into blocks: each run, top first, joins the first block (in creation order)
/// whose last run it continues downwards; runs that join none open a block.
[[nodiscard]] std::vector<Block> build_blocks(const std::vector<Seg>& runs);

/// The reading order of blocks: the topmost remaining block, unless blocks to its left share
/// its rows, in which case the leftmost of those.
[[nodiscard]] std::vector<std::uint64_t> order_blocks(const std::vector<Block>& blocks);

/// The same order by the defining scan over all remaining blocks for each block taken: what
/// `order_blocks` falls back on for boxes that hold NaN, infinities or swapped edges, and what
/// its quicker walk over ordinary boxes equals.
[[nodiscard]] std::vector<std::uint64_t> order_blocks_by_scanning(const std::vector<Block>& blocks);

/// Whether run s joins block b whose last run is `last`.
[[nodiscard]] bool joins_block(const Seg& s, const Block& b, const Seg& last) noexcept;

/// Whether block c may be read before the topmost block t.
[[nodiscard]] bool reads_before(const Rect& c, const Rect& t) noexcept;

/// Turns one run into one line: kept positions in `scratch.line`, break marks in
/// `scratch.marks`.
void place_glyphs(const Seg& run, const KeptGlyphs& kept, Scratch& scratch);

/// Orders the glyphs of two or more visible ranges `scratch.visible` into `scratch.line`, with
/// the kept positions that must get a word space in `scratch.forced` (ascending).
void collide(const KeptGlyphs& kept, float height, Scratch& scratch);

}  // namespace folium_render::text::layout
