#pragma once
// The one reader of a font's `cmap` table: which subtable serves as the font's Unicode
// character map, and lookups and listings through it. Every font check, embedding and
// shaping lookup of the library goes through here so that they agree on the map.

#include <cstdint>
#include <functional>
#include <optional>

#include "folium/fonts/sfnt.hpp"

namespace folium_fonts::cmap_select {

// One subtable of a `cmap` table.
struct Subtable {
  std::uint16_t platform = 0;
  std::uint16_t encoding = 0;
  std::uint16_t format = 0;
  sfnt::Bytes data;  // from the subtable's start to the end of the table

  // A Windows symbol subtable (platform 3, encoding 0).
  bool symbol() const { return platform == 3 && encoding == 0; }
  // The glyph of `code`, 0 when the subtable does not map it.
  std::uint32_t glyph(std::uint32_t code) const;
  // Calls `f(code, glyph)` for every code the subtable covers, glyph 0 included, in
  // ascending code order, until `f` returns false.
  void each(const std::function<bool(std::uint32_t, std::uint32_t)>& f) const;
};

// The preferred Unicode subtable: full-repertoire Unicode (3,10 or 0,4/0,6 in format
// 12 or 13), then BMP Unicode (3,1 or 0,0-0,3 in format 4, 6 or 0), then a symbol
// subtable (3,0). Nothing when the table is shorter than 4 bytes or has none of them.
std::optional<Subtable> preferred(sfnt::Bytes cmap);

// `c` through the preferred subtable, trying U+F000 + c for a symbol subtable when
// c < U+0100 has no glyph; 0 when nothing maps it.
std::uint32_t map(const Subtable& sub, char32_t c);

// The glyph that the first subtable, in record order, gives `code` (0 when none does).
std::uint32_t first_mapping(sfnt::Bytes cmap, std::uint32_t code);

}  // namespace folium_fonts::cmap_select
