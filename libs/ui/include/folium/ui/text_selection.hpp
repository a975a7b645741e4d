#pragma once
// A tab's text selection on one page: a range of glyphs between where a drag started and
// where it is now, or a rectangle whose glyphs are read column by column. Its text and
// highlight rectangles come from the page's text layer, in view space (points from the
// displayed page's top-left corner, y down).

#include <array>
#include <cstdint>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "folium/render/text/page_text.hpp"

namespace folium_ui::canvas {

// A quadrilateral in user space in QuadPoints order: upper-left, upper-right, lower-left,
// lower-right of the view-space rectangle it came from.
using Quad = std::array<std::pair<double, double>, 4>;

struct Selection {
  // Glyph indices where the drag started and where it is now; either may be the larger.
  struct Range {
    std::size_t anchor = 0;
    std::size_t focus = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };
  // A rectangle in view space; the selection is the glyphs whose centres lie inside.
  struct Column {
    folium_render::text::Rect rect;
    friend bool operator==(const Column&, const Column&) = default;
  };
  std::variant<Range, Column> value;

  static Selection range(std::size_t anchor, std::size_t focus) { return {Range{anchor, focus}}; }
  static Selection column(folium_render::text::Rect rect) { return {Column{rect}}; }

  // The selected text: a range covers both ends, inclusive; a column reads row by row.
  std::string text(const folium_render::text::PageText& page) const;
  // The highlight rectangles: one per line piece of a range, one per run of a column.
  std::vector<folium_render::text::Rect> rects(const folium_render::text::PageText& page) const;

  friend bool operator==(const Selection&, const Selection&) = default;
};

// The anchor of a comment made on a selection: the top-right corner of its last
// quadrilateral on a page without /Rotate.
std::pair<double, double> composer_anchor(const Quad& last);

}  // namespace folium_ui::canvas
