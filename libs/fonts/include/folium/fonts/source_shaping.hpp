#pragma once
// Shaping one row of text with a font program taken from a document, in the Unicode
// bidirectional order, into positioned glyphs in em units.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folium_fonts::source_shaping {

/// Why a row could not be shaped.
enum class ShapeError : std::uint8_t {
  RowUnbounded,
  FontShort,
  FontNotSingle,
  FontUnreadable,
  NoSubstitutions,
  GlyphMissing,
  GeometryBudget,
};
/// The message shown to the user.
std::string_view message(ShapeError e);

/// One positioned glyph: the cluster's text on its first glyph (else empty), its origin
/// from the row start and above the baseline in em units, and its glyph id.
struct ShapedGlyph {
  std::string text;
  double x = 0;
  double y = 0;
  std::uint32_t glyph = 0;
};

/// A shaped row: glyphs in drawing order, left to right, and the total advance.
struct ShapedRun {
  std::vector<ShapedGlyph> glyphs;
  double advance = 0;
};

/// The longest row `shape` accepts, in UTF-8 bytes.
inline constexpr std::size_t MAX_ROW = 262144;

/// Whether the text holds a character that only shaping draws correctly (combining
/// marks, right-to-left and Indic scripts, Thai, Khmer, joiners, bidirectional controls).
bool required(std::string_view text);

/// Shapes one row (no line breaks) with a single TrueType or OpenType font.
std::expected<ShapedRun, ShapeError> shape(std::span<const std::uint8_t> font,
                                           std::string_view text);

}  // namespace folium_fonts::source_shaping
