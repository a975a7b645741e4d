// The invisible text layer: each word's glyph box at size 1 (from 0 to its width in
// Helvetica, from its descent to its ascent) mapped onto the box it was seen in.

#include "folium/ocr/text_layer.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>
#include <string_view>

#include "folium/cos/decimal.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_ocr {
namespace {

constexpr std::string_view TALL_ASCII = "bdfhijklt!?/\\()[]{}|'\"#$%&@";
constexpr std::string_view DESCENDING = "gjpqy()[]{}|_";

// The vertical extent of the word's glyphs at size 1: descent, ascent.
std::pair<double, double> extent(std::string_view text) {
  bool alnum = false;
  bool tall = false;
  bool descends = false;
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  while (i < length) {
    UChar32 c = 0;
    U8_NEXT(text.data(), i, length, c);
    if (c < 0) c = 0xFFFD;
    const bool alphabetic = u_hasBinaryProperty(c, UCHAR_ALPHABETIC) != 0;
    if (alphabetic || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE) alnum = true;
    if (u_hasBinaryProperty(c, UCHAR_UPPERCASE) != 0 || (c >= '0' && c <= '9') ||
        (c < 0x80 && TALL_ASCII.find(static_cast<char>(c)) != std::string_view::npos) ||
        (alphabetic && c >= 0xAA))
      tall = true;
    if (c < 0x80 && DESCENDING.find(static_cast<char>(c)) != std::string_view::npos)
      descends = true;
  }
  if (!alnum) return {-0.21, 0.72};
  return {descends ? -0.21 : 0.0, tall ? 0.718 : 0.523};
}

}  // namespace

std::string layer_number(double value) {
  if (!(std::abs(value) >= 1e-9)) value = 0;  // also not-a-number, which has no place in a stream
  const std::string out = folium_cos::decimal::trimmed(value, 4);
  if (out == "-0" || out.empty()) return "0";
  return out;
}

std::string text_layer(const std::vector<PlacedWord>& words) {
  std::string out = "/OCR BMC\nBT\n3 Tr\n/FLHelv 1 Tf\n";
  for (const PlacedWord& word : words) {
    const double w = folium_fonts::standard_text_width("Helvetica", word.text, 1.0);
    const double h = std::hypot(word.up.x, word.up.y);
    if (!(w > 0) || !(h > 0)) continue;
    const auto [descent, ascent] = extent(word.text);
    const double s = ascent - descent;
    const double c = word.up.x / s;
    const double d = word.up.y / s;
    const double numbers[6] = {word.along.x / w, word.along.y / w, c, d,
                               word.origin.x - c * descent, word.origin.y - d * descent};
    for (double v : numbers) {
      out += layer_number(v);
      out += ' ';
    }
    out += "Tm ";
    out += folium_fonts::literal(folium_fonts::win_ansi(word.text));
    out += " Tj\n";
  }
  out += "ET\nEMC\n";
  return out;
}

}  // namespace folium_ocr
