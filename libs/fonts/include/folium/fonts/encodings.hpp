#pragma once
// The base encodings of simple (one-byte) PDF fonts, the glyph names the program
// understands, and the reading of a simple font's /Encoding into its code-to-text map.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "folium/cos/object.hpp"
#include "folium/fonts/cmap.hpp"
#include "folium/fonts/resolver.hpp"

namespace folium_fonts::encodings {

// Code point of each one-byte code, 0 meaning no character.
using Table = std::array<std::uint32_t, 256>;

// StandardEncoding of the PDF standard.
extern const Table STANDARD;
// Windows code page 1252 (0xA0 and 0xAD are themselves; the five holes and 0x7F are empty).
extern const Table WIN_ANSI;
// Mac OS Roman with its standard Unicode mapping (0xDB is the euro, 0xF0 U+F8FF).
extern const Table MAC_ROMAN;

struct GlyphName {
  std::string_view name;
  std::uint32_t code_point;
};
inline constexpr std::size_t GLYPH_NAME_COUNT = 231;
// Glyph names with their Adobe Glyph List code points, sorted by the bytes of the name.
extern const std::array<GlyphName, GLYPH_NAME_COUNT> GLYPH_NAMES;

// The character a glyph name stands for: a known name, "uniXXXX" or "uXXXX" to
// "uXXXXXX"; nothing for any other name, surrogates and values above U+10FFFF.
std::optional<char32_t> glyph_unicode(std::string_view name);

// Fills `unicode.encoding_map` from the font's /Encoding: the base table it names
// (StandardEncoding unless WinAnsi or MacRoman is named) and its /Differences.
void read_encoding(const folium_cos::document::Document& doc, const folium_cos::object::Dict& font,
                   folium_fonts::pdf::Unicode& unicode);
void read_encoding(const folium_fonts::pdf::detail::Resolver& doc,
                   const folium_cos::object::Dict& font, folium_fonts::pdf::Unicode& unicode);

}  // namespace folium_fonts::encodings
