/*
 * Passes UTF-8 work on to the folium_cos routines, and adds UTF-16 decoding and a test for strings
 * of exactly one character.
 */
#include "utf.hpp"

#include "folium/cos/utf8.hpp"

namespace folium_fonts::utf {

void append_utf8(std::string& out, char32_t c) { folium_cos::utf8::append_utf8(out, c); }

char32_t next_utf8(std::string_view s, std::size_t& pos) {
  bool ok = true;
  return folium_cos::utf8::next_utf8(s, pos, ok);
}

std::vector<char32_t> decode_utf8(std::string_view s) {
  std::vector<char32_t> out;
  // A character takes at least one byte, so the byte count is an upper bound.
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) out.push_back(next_utf8(s, pos));
  return out;
}

std::string lossy_utf8(std::string_view s) { return folium_cos::utf8::lossy_utf8(s); }

std::string utf16_units_to_utf8(const std::uint16_t* units, std::size_t count) {
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t u = units[i];
    // Both halves have to be present and in order. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = U+1F600, and the second unit is then skipped.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      append_utf8(out, u);  // a lone surrogate becomes U+FFFD there
    }
  }
  return out;
}

char32_t single_char(std::string_view s) {
  // 0xFFFFFFFF lies above U+10FFFF, so it can't be mistaken for a decoded character.
  if (s.empty()) return 0xFFFFFFFF;
  std::size_t pos = 0;
  const char32_t c = next_utf8(s, pos);
  return pos == s.size() ? c : 0xFFFFFFFF;
}

}  // namespace folium_fonts::utf
