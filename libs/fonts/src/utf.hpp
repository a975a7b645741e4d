#pragma once
// UTF-8 and UTF-16 conversions shared by the font readers. Decoding never fails:
// malformed input becomes U+FFFD so that hostile strings still give bounded text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folium_fonts::utf {

inline constexpr char32_t REPLACEMENT = 0xFFFD;

// Appends the UTF-8 form of `c` (a surrogate or a value above U+10FFFF becomes U+FFFD).
void append_utf8(std::string& out, char32_t c);

// Reads one character at `pos` and moves `pos` past it; a malformed sequence gives
// U+FFFD and consumes its longest valid-looking prefix (at least one byte).
char32_t next_utf8(std::string_view s, std::size_t& pos);

// Every character of `s`, malformed sequences as U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view s);

// `s` with malformed sequences replaced by U+FFFD.
std::string lossy_utf8(std::string_view s);

// Decodes 16-bit units as UTF-16; an unpaired surrogate becomes U+FFFD.
std::string utf16_units_to_utf8(const std::uint16_t* units, std::size_t count);

// Exactly one character in `s`? Gives it, else U+FFFFFFFF.
char32_t single_char(std::string_view s);

}  // namespace folium_fonts::utf
