#pragma once
// Walking UTF-8 texts by characters (Unicode scalar values); the host's texts are valid
// UTF-8, made so where they enter.

#include <cstddef>
#include <string>
#include <string_view>

#include "folium/cos/utf8.hpp"

namespace folium_js::detail {

// The character at `i` and the number of bytes it takes.
char32_t char_at(std::string_view s, std::size_t i, std::size_t& len);
using folium_cos::utf8::append_utf8;
std::size_t char_count(std::string_view s);
// The first `n` characters of `s`.
std::string_view first_chars(std::string_view s, std::size_t n);

}  // namespace folium_js::detail
