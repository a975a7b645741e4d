#pragma once
// ActualText spans: the glyphs of a span folded into one glyph carrying the span's text, and
// the same replacement given to repeated copies of those glyphs drawn elsewhere on the page.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "folium/render/text/page_text.hpp"

namespace folium_render::text {

/// One glyph of a replaced span: its text and box.
struct ReplacedPiece {
  std::string text;
  Rect rect;
};

/// The record of one ActualText span that was folded into one glyph.
struct Replaced {
  /// Index of the replacement glyph in the captured list; absent when the ActualText has no
  /// visible character and no glyph was added.
  std::optional<std::size_t> merged;
  /// The ActualText.
  std::string text;
  /// The span's glyphs that have a visible character, in drawing order.
  std::vector<ReplacedPiece> pieces;
};

/// Folds the glyphs of a span (drawing order) into one glyph whose text is `text` and whose
/// em box covers them all, oriented like the first glyph. Gives nothing when the list is
/// empty, a glyph turns away from the first one's direction, the geometry is not finite or the
/// glyphs spread across more than twice the first glyph's height.
[[nodiscard]] std::optional<CapturedGlyph> merge(std::span<const CapturedGlyph> glyphs,
                                                 std::string text);

/// Gives the captured list with every repeated copy of a replaced span's pieces (same texts,
/// corners within a fifth of the height) replaced by a merged glyph with the span's text, or
/// removed when that text has no visible character. The search is bounded per page; copies
/// beyond the bound keep their own text.
[[nodiscard]] std::vector<CapturedGlyph> finish(std::vector<CapturedGlyph> glyphs,
                                                std::span<const Replaced> replaced);

}  // namespace folium_render::text
