#pragma once
// UTF-8 reading and writing for every library above the object layer. Decoding never
// fails: a malformed sequence becomes one U+FFFD, so hostile strings still give bounded text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace folium_cos::utf8 {

inline void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Reads one character at `i`. A valid sequence gives its code point and advances past it;
// an invalid one gives U+FFFD and advances past its longest valid-looking prefix (at least
// one byte), so each broken sequence becomes exactly one replacement character.
// `ok` tells whether the sequence was valid.
inline char32_t next_utf8(std::string_view s, std::size_t& i, bool& ok) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  ok = true;
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  std::size_t need;
  char32_t c;
  std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++i;
    ok = false;
    return 0xFFFD;
  }
  std::size_t j = i + 1;
  for (std::size_t k = 0; k < need; ++k, ++j) {
    if (j >= s.size()) {
      i = j;
      ok = false;
      return 0xFFFD;
    }
    const auto b = static_cast<std::uint8_t>(s[j]);
    const std::uint8_t l = k == 0 ? lo : 0x80;
    const std::uint8_t h = k == 0 ? hi : 0xBF;
    if (b < l || b > h) {
      i = j;
      ok = false;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i = j;
  return c;
}

inline bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  bool ok = true;
  while (i < s.size()) {
    next_utf8(s, i, ok);
    if (!ok) return false;
  }
  return true;
}

// `s` with every invalid sequence replaced by U+FFFD.
inline std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  bool ok = true;
  while (i < s.size()) append_utf8(out, next_utf8(s, i, ok));
  return out;
}

}  // namespace folium_cos::utf8
