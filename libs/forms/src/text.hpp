#pragma once
// Small text helpers the forms sources share: Unicode classes, trimming and decimal reading.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "folium/cos/utf8.hpp"

namespace folium_forms::detail {

bool is_alnum(char32_t c);
bool is_alpha(char32_t c);

inline bool is_space(char32_t c) { return folium_cos::utf8::is_white_space(c); }

// `text` without its leading and trailing Unicode white space.
inline std::string_view trim(std::string_view text) {
  return folium_cos::utf8::trim_white_space(text);
}

// A decimal floating-point number filling all of `text`: an optional sign, digits with an
// optional fraction and exponent. No infinities, NaN or hexadecimal.
std::optional<double> read_decimal(std::string_view text);

// The code points of `text`, invalid UTF-8 as U+FFFD.
std::u32string chars(std::string_view text);
std::string utf8(std::u32string_view text);
std::size_t char_count(std::string_view text);
// `text` with full Unicode lowercasing (language-neutral).
std::string lower(std::string_view text);

}  // namespace folium_forms::detail
