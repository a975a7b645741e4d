#pragma once
// Reading order of one flow of glyphs: runs, blocks, columns, lines and word breaks.
// The boxes `arrange` reads are in the flow's reading frame: x grows along the line, y from one
// line to the next (page space for upright text).

#include <cstdint>
#include <span>
#include <vector>

#include "folium/render/text/page_text.hpp"

namespace folium_render::text {

/// What `arrange` gives: the surviving input positions in reading order, the line number of
/// each (0, 1, 2, … over the flow without gaps) and 1 where a word space precedes the glyph in
/// its line (never on the first glyph of a line). The three lists have equal length.
struct Arrangement {
  std::vector<std::uint64_t> order;
  std::vector<std::uint32_t> line_ids;
  std::vector<std::uint8_t> breaks;
};

/// One laid-out flow of a page.
struct Flow {
  /// Glyph indices into the page's captured glyph list, in reading order.
  std::vector<std::uint64_t> order;
  /// Line number of each entry of `order`, numbered within the flow.
  std::vector<std::uint32_t> line_ids;
  /// 1 where a word space precedes the entry inside its line.
  std::vector<std::uint8_t> breaks;
  /// The smallest page-space top edge among the flow's glyphs; +infinity for no glyphs.
  float top = 0.0F;
  /// True for a flow of axis-aligned text, false for rotated or curved text.
  bool upright = true;
  /// The quarter-turn 0..3 of an axis-aligned flow; 0 for a rotated flow.
  std::uint8_t orientation = 0;
};

/// Lays out glyphs (their `text` and `rect`, the rect in the reading frame) in reading order:
/// drops overprinted copies and repeated runs, merges pieces of one line, stacks lines into
/// blocks, orders the blocks (columns left to right, spanning headings first) and assembles
/// each line with word spaces and right-to-left stretches. Never fails; boxes holding NaN or
/// infinities are tolerated.
[[nodiscard]] Arrangement arrange(std::span<const TextGlyph> glyphs);

/// Lays out the flow `indices` of `glyphs`, each with the reading-frame box at the same place
/// of `boxes`, and maps the order back to glyph indices. Indices at or beyond the glyph count
/// are passed over; only as many pairs as the shorter list holds are used.
[[nodiscard]] Flow arrange_flow(std::span<const CapturedGlyph> glyphs,
                                std::vector<std::uint64_t> indices, std::vector<Rect> boxes,
                                bool upright, std::uint8_t orientation);

}  // namespace folium_render::text
