/*
 * Converts UTF-8 to code points and back; a malformed sequence clears `valid` but decoding goes
 * on.
 */
#include "code_points.hpp"

#include "folium/cos/utf8.hpp"

namespace folium_edit::code_points {

Decoded decode(std::string_view text) {
  Decoded out;
  // A code point takes at least one byte, so the byte count suffices.
  out.chars.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    step();
    bool ok = true;
    out.chars.push_back(folium_cos::utf8::next_utf8(text, i, ok));
    if (!ok) out.valid = false;
  }
  return out;
}

void append(std::string& out, char32_t c) { folium_cos::utf8::append_utf8(out, c); }

std::string encode(std::u32string_view chars) { return folium_cos::utf8::from_utf32(chars); }

}  // namespace folium_edit::code_points
