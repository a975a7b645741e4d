#pragma once
// Rewriting a whole paragraph: the new text is re-flowed into lines within the paragraph's
// width, drawn in one font (its own, a standard one or Type3 fallbacks) as a new text object
// spliced where the old text was, and the layout the editor shows while the user types.
// The pieces the writer is built from (breaking, measuring, placing and encoding a line) are
// public so that the layout and the writer agree on them.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/cos/document.hpp"
#include "folium/edit/error.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_source.hpp"
#include "folium/edit/text_splice.hpp"
#include "folium/fonts/metrics.hpp"

namespace folium_edit::text {

// ---- Breaking and measuring lines ----

// A line's width in page units.
using LineMeasure = std::function<double(std::string_view line)>;

// Whether `c` has the Unicode White_Space property.
bool white_space(char32_t c);
// The words of `text`, split at Unicode white space, joined by single spaces.
std::string single_spaced(std::string_view text);
// Greedy lines no wider than `max`, the first no wider than `first_max` when given (a word
// wider than that stands alone); never empty.
std::vector<std::string> wrap(std::string_view text, double max, const LineMeasure& measure,
                              std::optional<double> first_max = std::nullopt);

// What the line measure works from, in text space except `scale`.
struct LineParams {
  double size = 0;
  double space = 0.33;  // the source font's space advance per unit of size
  double char_spacing = 0;
  double word_spacing = 0;
  double horizontal_scale = 1;
  double scale = 1;  // text space to page units, at least 0.000001
};

// The font a paragraph is drawn in, with what its measure needs.
struct ParagraphFont {
  enum class Kind : std::uint8_t { Source, Standard, Type3 };
  Kind kind = Kind::Standard;
  const Metrics* metrics = nullptr;         // Source
  Family family = Family::Helvetica;        // Standard
  bool bold = false;                        // Standard
  const Type3Fallback* fallback = nullptr;  // Type3
};

// The width of `line` in page units: its text-space advance times the horizontal scale and
// the user-space scale.
double line_width(const ParagraphFont& font, const LineParams& params, std::string_view line);

// Line alignment as a style gives it.
inline constexpr std::uint8_t ALIGN_LEFT = 0;
inline constexpr std::uint8_t ALIGN_CENTRE = 1;
inline constexpr std::uint8_t ALIGN_RIGHT = 2;
inline constexpr std::uint8_t ALIGN_JUSTIFY = 3;
inline constexpr std::uint8_t ALIGN_NONE = 255;

// Where a line of width `width` starts, in text space from the paragraph's left edge, in a
// paragraph `available` wide (both page units). `grown_from`: a one-line right-to-left
// paragraph kept at its right edge, with the width it had before the edit.
double line_offset(std::uint8_t align, double available, double width, double scale, bool rtl,
                   std::optional<double> grown_from = std::nullopt);

// ---- Encoding lines ----

// One Tf and one string show: a font resource name and the code bytes.
using FontRun = std::pair<std::string, std::string>;
// A line's text into font runs; nothing when the font cannot show it.
using LineEncoder = std::function<std::optional<std::vector<FontRun>>(std::string_view line)>;

LineEncoder source_encoder(const Metrics& metrics, std::string resource);
LineEncoder type3_encoder(const Type3Fallback& fallback);
LineEncoder standard_encoder(std::string resource);
// Whether the standard WinAnsi fonts show every character of `text` ('?' only where it was).
bool win_ansi_shows(std::string_view text);

// ---- When the paragraph needs the styled rewrite ----

// Characters only shaping shows right (combining marks, the scripts from Hebrew to Tibetan,
// Khmer, joiners, direction controls), a line feed, or an installed face that matches the
// paragraph's font and could be embedded.
bool complex_text(std::string_view base_font, std::string_view text);
// Whether some line of the paragraph differs from its first in font, size or colour.
bool mixed_style(const TextBlock& block, std::span<const TextLine> lines);
// The operators that give back the text state in force before a paragraph.
std::vector<Op> restore_ops(const TextState& state);
// The six numbers of `m` as operands (`op_number` each).
std::vector<folium_cos::object::Object> matrix_operands(const Matrix& m);

// Where a rewritten paragraph goes in its page: its operators `ops` in place of the operators
// `remove` of the page's `parsed` ones, `first` being its first line. When that line's text
// object shows other text before it, the object is closed before `ops` and opened again after
// them in the state and at the place the line had; else `ops` take the place of the object's
// start. Refused when the page's operators no longer hold the line.
std::expected<ParagraphSplice, EditError> paragraph_splice(std::span<const Op> parsed,
                                                           const TextLine& first,
                                                           std::vector<Op> ops,
                                                           std::set<std::size_t> remove);

// ---- The writer ----

// Re-flows paragraph `block` of `page` with `text` (its own text when absent) and `style`,
// and splices it into the page. Gives the name of a font that had to stand in, none when the
// paragraph's own font or the chosen standard font draws it. A failure leaves the page as
// it was.
std::expected<std::optional<std::string>, EditError> rewrite_block_with_limit(
    Document& doc, std::size_t page, std::size_t block, const std::optional<std::string>& text,
    const BlockStyle& style);
// The same; the session's paragraph edit calls it.
std::expected<std::optional<std::string>, EditError> rewrite_block(Document& doc, std::size_t page,
                                                                   std::size_t block,
                                                                   const std::optional<std::string>& text,
                                                                   const BlockStyle& style);

// ---- The editor's layout ----

// Where an edited paragraph would be drawn: the box of its new lines (none when the edit
// leaves no line), the box it has now, and whether the new one reaches more than half a
// unit past the old on some side.
struct TextEditLayout {
  std::optional<Box> bounds;
  Box before{};
  bool overflows = false;
  friend bool operator==(const TextEditLayout&, const TextEditLayout&) = default;
};

// Whether `bounds` reaches more than half a unit past `before` on some side (a NaN does).
bool reaches_past(const Box& bounds, const Box& before);

// The layout of paragraph `block` given `text` and `style`, found by rewriting a copy of the
// document; the document itself is not changed.
std::expected<TextEditLayout, EditError> text_edit_layout(const Document& doc, std::size_t page,
                                                          std::size_t block, std::string_view text,
                                                          const BlockStyle& style);

}  // namespace folium_edit::text
