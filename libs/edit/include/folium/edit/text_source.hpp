#pragma once
// Showing and measuring new text in the font the page already uses for it, so that an edit
// keeps the page's look and adds no font, and the standard family to fall back on when that
// font cannot be used.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/edit/error.hpp"
#include "folium/fonts/metrics.hpp"

namespace folium_edit::text {

// The standard families a rewrite falls back on.
enum class Family : std::uint8_t { Helvetica, Times, Courier };

// The standard base font of a family in a weight and slant ("Times-BoldItalic", say).
std::string base_font(Family family, bool bold, bool italic);

// A number as text operators take it, rounded to four decimals: an Integer when that is
// integral and below 1e15 in magnitude (NaN as 0), else a Real.
folium_cos::object::Object op_number(double value);

// Operators that show `text` (UTF-8) in the source font: one Tj when the font encodes the
// whole text, else word by word with each space drawn as a TJ adjustment of the space
// advance with Tc and Tw applied. Fails when a word cannot be encoded or the adjustment is
// not finite.
std::expected<std::vector<folium_content::Op>, EditError> source_show(
    const folium_fonts::pdf::Metrics& metrics, std::string_view text, double size, double space_advance,
    double char_spacing, double word_spacing);

// The advance of what `source_show` writes, in unscaled text space.
double source_width(const folium_fonts::pdf::Metrics& metrics, std::string_view text, double size,
                    double space_advance, double char_spacing, double word_spacing);

// The advance of a space in the source font per unit of size: its own space, else the space
// of another subset of the same font among `fonts` (the page's /Font entries), else 0.33.
double source_space(const folium_cos::document::Document& doc, const folium_cos::object::Dict& fonts,
                    const folium_fonts::pdf::Metrics& metrics);

// The standard family closest to a font's base name.
Family source_family(std::string_view base_name);

}  // namespace folium_edit::text
