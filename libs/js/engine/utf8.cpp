/*
 * Cuts and counts UTF-8 text by whole characters, trusting each lead byte for the length of its
 * sequence.
 */
#include "engine/utf8.hpp"

namespace folium_js::detail {

char32_t char_at(std::string_view s, std::size_t i, std::size_t& len) {
  const auto b = static_cast<unsigned char>(s[i]);
  auto at = [&](std::size_t k) -> char32_t {
    // Bytes beyond the end of the text read as zero bits, though `len` still reports the full
    // length.
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) & 0x3F : 0;
  };
  if (b < 0xC0) {
    len = 1;
    return b;
  }
  if (b < 0xE0) {
    len = 2;
    return ((b & 0x1F) << 6) | at(1);
  }
  if (b < 0xF0) {
    len = 3;
    return ((b & 0x0F) << 12) | (at(1) << 6) | at(2);
  }
  len = 4;
  return ((b & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string_view first_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  while (i < s.size() && n > 0) {
    std::size_t len = 1;
    char_at(s, i, len);
    i += len;
    --n;
  }
  // A truncated last sequence can carry `i` past the end, hence the clamp.
  return s.substr(0, std::min(i, s.size()));
}

}  // namespace folium_js::detail
