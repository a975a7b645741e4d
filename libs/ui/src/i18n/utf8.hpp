#pragma once
// UTF-8 stepping for the translation code. Malformed bytes decode as U+FFFD one byte
// at a time, so every loop over a text advances and ends.

#include <cstddef>
#include <string>
#include <string_view>

#include "folium/cos/utf8.hpp"

namespace folium_ui::i18n::utf8 {

/// Decodes the character at `i` and moves `i` past it.
inline char32_t next(std::string_view text, std::size_t& i) {
  return folium_cos::utf8::next_char(text, i);
}
/// The Unicode White_Space property.
inline bool is_space(char32_t c) { return folium_cos::utf8::is_white_space(c); }
/// The text without leading and trailing Unicode white space.
inline std::string_view trim(std::string_view text) {
  return folium_cos::utf8::trim_white_space(text);
}
/// True when the text is empty or only white space.
inline bool is_blank(std::string_view text) { return trim(text).empty(); }

}  // namespace folium_ui::i18n::utf8
