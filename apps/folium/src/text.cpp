#include "text.hpp"

#include <cstdint>

#include "folium/cos/utf8.hpp"

namespace folium::text {

namespace {

// Decodes one scalar at s[i] of already-valid UTF-8; returns its length.
std::size_t decode(std::string_view s, std::size_t i, char32_t& out) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char c = b(0);
  if (c < 0x80) {
    out = c;
    return 1;
  }
  if ((c >> 5) == 0x6 && i + 1 < s.size()) {
    out = ((c & 0x1Fu) << 6) | (b(1) & 0x3Fu);
    return 2;
  }
  if ((c >> 4) == 0xE && i + 2 < s.size()) {
    out = ((c & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    return 3;
  }
  if ((c >> 3) == 0x1E && i + 3 < s.size()) {
    out = ((c & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) | (b(3) & 0x3Fu);
    return 4;
  }
  out = 0xFFFD;
  return 1;
}

}  // namespace

std::string_view trim_end(std::string_view s) {
  // Walk forward, remembering where the last non-space scalar ended; works for any
  // bytes because invalid ones decode as non-space.
  std::size_t end = 0;
  for (std::size_t i = 0; i < s.size();) {
    char32_t c;
    std::size_t len = decode(s, i, c);
    i += len;
    if (!folium_cos::utf8::is_white_space(c)) end = i;
  }
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t c;
    std::size_t len = decode(s, i, c);
    if (!folium_cos::utf8::is_white_space(c)) break;
    i += len;
  }
  return trim_end(s.substr(i));
}

bool is_blank(std::string_view s) { return trim(s).empty(); }

}  // namespace folium::text
