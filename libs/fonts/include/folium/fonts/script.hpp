#pragma once
// Glyphs and text as filled vector outlines: polylines in em units, y upward, each
// contour implicitly closed. The built-in handwriting face draws whole strings with the
// built-in sans-serif face as fallback.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/fonts/loom.hpp"
#include "folium/fonts/sfnt.hpp"
#include "folium/fonts/shaping.hpp"

namespace folium_fonts::script {

using shaping::GlyphError;
using Point = std::pair<double, double>;
using Polyline = std::vector<Point>;

/// The built-in sans-serif font file (Inter Regular), read in place.
extern const std::span<const std::uint8_t> INTER_REGULAR;

/// The most polylines and points of one glyph's outline.
inline constexpr std::size_t GLYPH_POLYLINES = 256;
inline constexpr std::size_t GLYPH_POINTS = 4096;
/// The most characters and points of one `script_outline` string.
inline constexpr std::size_t SCRIPT_CHARS = 256;
inline constexpr std::size_t SCRIPT_POINTS = 262144;

/// One glyph's contours with its advance and the box of its points (min x, min y,
/// max x, max y); the box is (0, 0, advance, 0) when there is no point.
struct GlyphOutline {
  std::vector<Polyline> polylines;
  double advance = 0;
  std::array<double, 4> bounds{};
};

/// A whole string placed along the baseline, with the handwriting face's ascent and
/// descent (negative).
struct ScriptOutline {
  std::vector<Polyline> polylines;
  double advance = 0;
  double ascent = 0;
  double descent = 0;
  /// The box of every point together with (0, descent) and (advance, ascent).
  std::array<double, 4> bounds() const;
};

/// The outline pen: flattens curves into 8 segments each, transforms points by scale,
/// shear and x offset, and stops adding points at its limit (setting `overflow`).
class Flatten final : public sfnt::Pen {
 public:
  Flatten(double scale, double shear, double x_offset, std::size_t limit)
      : scale(scale), shear(shear), x_offset(x_offset), limit(limit) {}

  void move_to(float x, float y) override;
  void line_to(float x, float y) override;
  void quad_to(float cx, float cy, float x, float y) override;
  void curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y) override;
  void close() override;
  /// Moves the polyline being drawn to `finished` when it has 3 points or more.
  void finish();

  std::vector<Polyline> finished;
  Polyline current;
  double scale;
  double shear;
  double x_offset;
  std::size_t points = 0;
  std::size_t limit;
  bool overflow = false;

 private:
  Point transform(float x, float y) const;
  void add(Point p);
  Point last() const;
};

/// One glyph of a parsed face with the caller's advance (em), within 256 polylines and
/// 4,096 points.
std::expected<GlyphOutline, GlyphError> bounded_outline(const sfnt::Font& font, std::uint32_t glyph,
                                                        double advance);
/// One glyph of the Arabic or Thai shaping face.
std::expected<GlyphOutline, GlyphError> shaped_glyph(shaping::ShapedScript script,
                                                     std::uint32_t glyph);
/// One character of a face of the face table (read anew on each call).
std::expected<GlyphOutline, GlyphError> japanese_glyph_from(const loom::LoomFont& face, char32_t c);
/// A string of at most 256 characters in the handwriting face, falling back to the
/// sans-serif face (matched to its cap height and leaning right); characters neither
/// face maps are left out. Empty on any overflow.
ScriptOutline script_outline(std::string_view text);

}  // namespace folium_fonts::script
