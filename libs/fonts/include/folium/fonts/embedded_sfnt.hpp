#pragma once
// The TrueType or OpenType program of a PDF font, made usable for shaping and
// measuring: a subset whose character map does not map Unicode gets a Unicode map
// built from the PDF font's own text mapping.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "folium/cos/object.hpp"

namespace folium_cos::document {
class Document;
}

namespace folium_fonts::pdf {

/// The most bytes a font program stream may decode to.
inline constexpr std::size_t FONT_PROGRAM_LIMIT = 16777216;

/// The bytes of a usable font program of `font` (its /FontFile2, else /FontFile3), or
/// none. Never changes the document.
std::optional<std::vector<std::uint8_t>> embedded_sfnt(const folium_cos::document::Document& doc,
                                                       const folium_cos::object::Dict& font);

namespace detail {
/// `font` with a new `cmap` table appended: one (3,10) format 12 subtable holding one
/// group per (character, glyph) pair, in ascending character order. The table record is
/// pointed at it and the `head` checksum adjustment recomputed. Nothing when the table
/// directory is unusable.
std::optional<std::vector<std::uint8_t>> with_unicode_cmap(
    std::span<const std::uint8_t> font, std::vector<std::pair<char32_t, std::uint32_t>> pairs);
}  // namespace detail

}  // namespace folium_fonts::pdf
