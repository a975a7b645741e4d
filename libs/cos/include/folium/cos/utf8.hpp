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

// Reads one character at `i` the way text measured by its bytes wants it: a valid sequence
// gives its code point and advances past it; an invalid one gives U+FFFD and advances one
// byte, so each byte of a broken sequence becomes one replacement character.
inline char32_t next_char(std::string_view s, std::size_t& i) noexcept {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  std::size_t len = 0;
  char32_t c = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    c = b0 & 0x1FU;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    c = b0 & 0x0FU;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    c = b0 & 0x07U;
    min = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (s.size() - i < len) {
    ++i;
    return 0xFFFD;
  }
  for (std::size_t k = 1; k < len; ++k) {
    const std::uint8_t b = byte(i + k);
    if ((b & 0xC0U) != 0x80U) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6U) | (b & 0x3FU);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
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

// Calls `take` with each character of `s` in order, as `next_utf8` reads them.
template <class Take>
void each_utf8(std::string_view s, Take&& take) {
  std::size_t i = 0;
  bool ok = true;
  while (i < s.size()) take(next_utf8(s, i, ok));
}

// `s` with every invalid sequence replaced by U+FFFD.
inline std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  each_utf8(s, [&](char32_t c) { append_utf8(out, c); });
  return out;
}

// The code points of `s`, each invalid sequence one U+FFFD as `next_utf8` reads it.
inline std::u32string to_utf32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  each_utf8(s, [&](char32_t c) { out.push_back(c); });
  return out;
}

// `chars` as UTF-8, a surrogate or a value past U+10FFFF as U+FFFD.
inline std::string from_utf32(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size() + chars.size() / 2);
  for (const char32_t c : chars) append_utf8(out, c);
  return out;
}

// The Unicode White_Space characters.
inline constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// `text` without Unicode white space at either end (a view into it); malformed bytes are
// not white space.
inline std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end) {
    std::size_t i = start;
    bool ok = true;
    if (!is_white_space(next_utf8(text, i, ok))) break;
    start = i;
  }
  while (end > start) {
    // Step back to the first byte of the last character.
    std::size_t b = end - 1;
    while (b > start && (static_cast<unsigned char>(text[b]) & 0xC0) == 0x80) --b;
    std::size_t i = b;
    bool ok = true;
    if (!is_white_space(next_utf8(text, i, ok)) || i != end) break;
    end = b;
  }
  return text.substr(start, end - start);
}

// `text` in double quotes as messages show what a user or a file gave: invalid UTF-8 as
// U+FFFD, the quote and the backslash escaped, tab, line feed, carriage return and NUL as
// \t \n \r \0, the other control characters (C0, DEL and C1) as \u{hex}.
inline std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  std::size_t i = 0;
  bool ok = true;
  while (i < text.size()) {
    const char32_t c = next_utf8(text, i, ok);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
          out += "\\u{";
          if (c >= 0x10) out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
          out.push_back('}');
        } else {
          append_utf8(out, c);
        }
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace folium_cos::utf8
