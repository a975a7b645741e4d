#pragma once
// Lenient UTF-8 walking shared by the page-text code: a malformed sequence reads as U+FFFD and
// consumes one byte, so every byte string decodes without failing.

#include <cstddef>
#include <string>
#include <string_view>

#include "folium/cos/utf8.hpp"

namespace folium_render::text::detail {

inline constexpr char32_t replacement_char = 0xFFFD;

/// Decodes the scalar value starting at `pos` and advances `pos` past it.
using folium_cos::utf8::next_char;

/// Appends `cp` to `out` as UTF-8 (surrogates and out-of-range values become U+FFFD).
inline void append_char(std::string& out, char32_t cp) { folium_cos::utf8::append_utf8(out, cp); }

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

}  // namespace folium_render::text::detail
