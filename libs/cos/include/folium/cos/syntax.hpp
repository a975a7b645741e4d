#pragma once
// The byte classes of PDF syntax, shared by every reader of PDF tokens (objects, content
// streams) and by the writer, so that what one side reads as a token the other writes.

#include <cstdint>

namespace folium_cos::syntax {

// NUL, tab, line feed, form feed, carriage return and space.
constexpr bool is_white(std::uint8_t b) {
  return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}

// The ten delimiters: ( ) < > [ ] { } / %.
constexpr bool is_delimiter(std::uint8_t b) {
  switch (b) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%':
      return true;
    default:
      return false;
  }
}

// Any byte that is neither white space nor a delimiter.
constexpr bool is_regular(std::uint8_t b) { return !is_white(b) && !is_delimiter(b); }

constexpr bool is_digit(std::uint8_t b) { return b >= '0' && b <= '9'; }

// The value of a hexadecimal digit, or -1.
constexpr int hex_value(std::uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}

}  // namespace folium_cos::syntax
