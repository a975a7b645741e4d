#pragma once
// Dividing a page's captured glyphs into flows (axis-aligned text by quarter-turn, rotated text
// by direction, text along curves), laying each out, and assembling the page's reading order.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "folium/render/text/layout.hpp"
#include "folium/render/text/page_text.hpp"

namespace folium_render::text {

/// The rank of a glyph that has none.
inline constexpr std::uint64_t unranked = std::numeric_limits<std::uint64_t>::max();

/// The flows of one page.
struct Flows {
  /// Axis-aligned flows, one per non-empty quarter-turn, by their top edge.
  std::vector<Flow> main;
  /// Curved runs, then groups of one rotated direction, by their smallest rank.
  std::vector<Flow> rotated;
  /// The position of each glyph in the reading order of the whole page laid out by quarter-
  /// turns, used to place rotated flows among the lines; empty when there is no rotated flow.
  std::vector<std::uint64_t> ranks;
};

/// The box of a glyph's page-space `rect` in the reading frame of quarter-turn `quarter`
/// (0..3) on a page `width` × `height`, where the text reads left to right, lines downwards.
[[nodiscard]] Rect quarter_box(const Rect& rect, std::size_t quarter, float width,
                               float height) noexcept;

/// Divides `glyphs` into flows and lays each out (one `arrange_flow` per flow, plus one per
/// quarter-turn for the ranks when there is rotated text). `width` × `height` is the displayed
/// page size.
[[nodiscard]] Flows build_flows(std::span<const CapturedGlyph> glyphs, float width, float height);

/// The page text of `glyphs` (the finished capture list): flows built and laid out, then main
/// flows line by line with each rotated flow placed before the first line that ranks after it.
/// Glyphs whose box is not finite and glyphs without a visible character are left out.
[[nodiscard]] PageText build_page_text(std::vector<CapturedGlyph> glyphs, float width,
                                       float height);

}  // namespace folium_render::text
