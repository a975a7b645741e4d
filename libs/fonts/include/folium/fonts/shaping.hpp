#pragma once
// Shaping Arabic and Thai text with the shaping faces of the face table: clusters of
// positioned glyphs in em units (font units divided by units per em, y upward).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/fonts/loom.hpp"
#include "folium/fonts/sfnt.hpp"

namespace folium_fonts::shaping {

/// Why a face gave no shaped glyph or outline.
enum class GlyphError : std::uint8_t { FaceUnavailable = 0, GlyphMissing = 1, TooComplex = 2 };
/// The error's message.
std::string_view message(GlyphError e);

/// Which face shaped a cluster.
enum class ShapedScript : std::uint8_t { Arabic = 0, Thai = 1 };
/// The face-table entry that serves the script, or none.
std::optional<loom::LoomFont> font(ShapedScript script);

/// One glyph of a cluster: id and origin relative to the cluster origin, em units.
struct PlacedGlyph {
  std::uint32_t id = 0;
  double x = 0;
  double y = 0;
};

/// The smallest unit of shaped text that maps back to a piece of the source.
struct ShapedCluster {
  std::vector<PlacedGlyph> glyphs;
  std::string text;  // empty when the cluster's range is not on character boundaries
  double advance = 0;
  ShapedScript script = ShapedScript::Arabic;
};

/// Arabic text, right to left when `rtl`, as clusters in drawing order (left to right).
std::expected<std::vector<ShapedCluster>, GlyphError> shape_arabic(std::string_view text, bool rtl);
/// Thai text, left to right, one cluster per grapheme.
std::expected<std::vector<ShapedCluster>, GlyphError> shape_thai(std::string_view text);
/// The worker behind both.
std::expected<std::vector<ShapedCluster>, GlyphError> shape_script(std::string_view text, bool rtl,
                                                                   ShapedScript script);

/// Whether the Arabic (Thai) face maps `c` to a glyph; false when the face is absent.
bool arabic_has(char32_t c);
bool thai_has(char32_t c);

namespace face {
/// A shaping face: the table entry (which keeps the bytes alive) and its parsed view.
struct ShapingFace {
  loom::LoomFont entry;
  sfnt::Font font;
};
/// The shaping face of `script`, built on first use once per process, or nullptr.
const ShapingFace* get(ShapedScript script);
}  // namespace face

}  // namespace folium_fonts::shaping
