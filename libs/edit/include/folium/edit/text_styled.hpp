#pragma once
// Rewriting a paragraph that keeps its looks: every piece of the new text keeps the font,
// size and colour of the source line it came from unless a range or the paragraph style says
// otherwise, every character gets a font that can show it, contextual scripts are shaped with
// the document's own font, and the rows are written as text objects in place of the old ones.
// The measuring helpers are public so that the layout and its tests agree on them.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/edit/error.hpp"
#include "folium/edit/text.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/fonts/source_shaping.hpp"

namespace folium_edit::text::regions {

// The most formatting ranges one rewrite takes.
inline constexpr std::size_t MAX_RANGES = 1024;
// The most font resources whose metrics are read up front.
inline constexpr std::size_t MAX_METRIC_FONTS = 256;
// The most glyphs one shaped run writes (codes 1 to 65,535).
inline constexpr std::size_t MAX_SHAPED_GLYPHS = 65535;

// A shaped run: the face program it was shaped with, the glyphs, the face's resource name.
using ShapedSource = std::tuple<std::vector<std::uint8_t>, folium_fonts::source_shaping::ShapedRun, std::string>;

// `text` shaped with the embedded program of resource `font` or of another subset of the
// same face among `fonts`; nothing when the text needs no shaping (no font is read then).
std::expected<std::optional<ShapedSource>, EditError> shape_source(const Document& doc, const Dict& fonts,
                                                                   std::string_view font, std::string_view text);

// A line's text-to-page scale along its writing direction: the text matrix's unit x vector
// through the CTM; the line's scale when that is degenerate.
double across(const TextLine& line);

// The text parameters a character of `line` is written with, `range` (may be null) before
// the paragraph style before the line itself.
struct CharParams {
  double size = 0;  // Tf operand
  double char_spacing = 0;
  double word_spacing = 0;
  double horizontal_scale = 1;
  double x_scale = 1;
};
CharParams char_params(const TextLine& line, const RangeStyle* range, const BlockStyle& style);

// Width in page units of a run that needs no shaping: the characters' advances in
// `metrics` (none: 0) with `space` as the space advance.
double unshaped_width(const Metrics* metrics, const CharParams& p, double space, std::string_view text);
// Width in page units of a shaped run with `advance` em, over `text`, on a line of `scale`.
double shaped_width(const CharParams& p, double advance, std::string_view text, double scale);

// The union of the boxes of the listed lines; indices past the list are skipped; none when
// no index is valid.
std::optional<Box> union_box(std::span<const TextLine> lines, std::span<const std::size_t> indices);
// Whether every row's centre lies strictly within `reference`'s size of `centre`; a row
// without a valid line makes it false.
bool rows_centred(std::span<const TextLine> lines, std::span<const std::vector<std::size_t>> rows,
                  double centre, const TextLine& reference);

// Rewrites paragraph `block` of `page` (its lines among the page's `lines`) with `text` (its
// own text when absent) and `style`. Gives the name of the last fallback face or standard
// font a character needed, none when the page's fonts showed everything.
std::expected<std::optional<std::string>, EditError> rewrite_styled_block(
    Document& doc, std::size_t page, const TextBlock& block, std::span<const TextLine> lines,
    const std::optional<std::string>& text, const BlockStyle& style);

}  // namespace folium_edit::text::regions
