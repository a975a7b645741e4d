#pragma once
// Lenient UTF-8 walking shared by the page-text code: a malformed sequence reads as U+FFFD and
// consumes one byte, so every byte string decodes without failing.

#include <cstddef>
#include <string>
#include <string_view>

namespace folium_render::text::detail {

inline constexpr char32_t replacement_char = 0xFFFD;

/// Decodes the scalar value starting at `pos` and advances `pos` past it.
inline char32_t next_char(std::string_view s, std::size_t& pos) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1FU;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0FU;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07U;
    min = 0x10000;
  } else {
    ++pos;
    return replacement_char;
  }
  if (s.size() - pos < len) {
    ++pos;
    return replacement_char;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0U) != 0x80U) {
      ++pos;
      return replacement_char;
    }
    cp = (cp << 6U) | (b & 0x3FU);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return replacement_char;
  }
  pos += len;
  return cp;
}

/// Appends `cp` to `out` as UTF-8 (surrogates and out-of-range values become U+FFFD).
inline void append_char(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = replacement_char;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0U | (cp >> 6U)));
    out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0U | (cp >> 12U)));
    out.push_back(static_cast<char>(0x80U | ((cp >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
  } else {
    out.push_back(static_cast<char>(0xF0U | (cp >> 18U)));
    out.push_back(static_cast<char>(0x80U | ((cp >> 12U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | ((cp >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
  }
}

/// Calls `f(cp)` for every scalar value of `s`.
template <typename F>
void for_each_char(std::string_view s, F&& f) {
  std::size_t pos = 0;
  while (pos < s.size()) f(next_char(s, pos));
}

/// A control character: U+0000..U+001F or U+007F..U+009F.
[[nodiscard]] inline constexpr bool is_control(char32_t cp) noexcept {
  return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F);
}

/// A text of one printable ASCII character (U+0020..U+007E), which nearly every glyph has: it
/// is valid UTF-8 and has a visible character, so neither needs a scan.
[[nodiscard]] inline bool is_printable_ascii_char(std::string_view s) noexcept {
  return s.size() == 1 && static_cast<unsigned char>(s[0]) >= 0x20 &&
         static_cast<unsigned char>(s[0]) < 0x7F;
}

/// The Unicode White_Space characters.
[[nodiscard]] inline constexpr bool is_white_space(char32_t cp) noexcept {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

}  // namespace folium_render::text::detail
