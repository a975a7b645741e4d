#pragma once
// Byte classes of PDF syntax shared by the content reader and writer.

#include <cstdint>

namespace folium_content::detail {

constexpr bool is_white(std::uint8_t b) {
  return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}

constexpr bool is_delimiter(std::uint8_t b) {
  switch (b) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}':
    case '/': case '%':
      return true;
    default:
      return false;
  }
}

constexpr bool is_regular(std::uint8_t b) { return !is_white(b) && !is_delimiter(b); }

}  // namespace folium_content::detail
