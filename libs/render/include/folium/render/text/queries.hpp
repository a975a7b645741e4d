#pragma once
// Read-only queries on a page text: glyph indices to text and rectangles, points and
// rectangles to glyph indices. None fails; indices out of range are cut or skipped.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "folium/render/text/page_text.hpp"

namespace folium_render::text {

/// The text of the whole page: lines separated by '\n', word breaks as one space.
[[nodiscard]] std::string plain_text(const PageText& page);

/// The text of glyphs start..end (end excluded, cut at the last glyph); empty when start >= end.
[[nodiscard]] std::string text_of(const PageText& page, std::size_t start, std::size_t end);

/// The given glyphs as rows separated by '\n' and columns separated by '\t' (right-to-left rows
/// list their rightmost column first); rotated selections give one line per line piece.
[[nodiscard]] std::string column_text(const PageText& page, std::span<const std::size_t> indices);

/// One rectangle per run of consecutive indices on one line, in list order; stops at the first
/// index out of range.
[[nodiscard]] std::vector<Rect> glyph_rects(const PageText& page,
                                            std::span<const std::size_t> indices);

/// One rectangle per line that glyphs start..end (end excluded) touch.
[[nodiscard]] std::vector<Rect> line_rects(const PageText& page, std::size_t start,
                                           std::size_t end);

/// The glyphs whose box centre lies inside `area` (edges included), ascending; `area` need not
/// be normalised.
[[nodiscard]] std::vector<std::size_t> glyphs_in(const PageText& page, Rect area);

/// The glyph closest to (x, y), vertical distance weighing three times the horizontal one;
/// ties go to the lowest index. Absent on a page without glyphs.
[[nodiscard]] std::optional<std::size_t> nearest(const PageText& page, float x, float y);

/// The word around glyph `index` as (first, last), both included; absent when out of range.
[[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> word_at(const PageText& page,
                                                                         std::size_t index);

}  // namespace folium_render::text
