#pragma once
// Bytes as hex digits and back, for tests that compare binary output with what a judge
// prints in hex, or write bytes into a document as a hex string. Header-only and free of
// GoogleTest.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folium_testing {

enum class HexDigits : std::uint8_t { Upper, Lower };

// Two digits a byte, `separator` between bytes.
inline std::string hex(std::span<const std::uint8_t> bytes, HexDigits digits = HexDigits::Upper,
                       std::string_view separator = {}) {
  const char* set = digits == HexDigits::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * (2 + separator.size()));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += separator;
    out += set[bytes[i] >> 4];
    out += set[bytes[i] & 15];
  }
  return out;
}

inline std::string hex(std::string_view bytes, HexDigits digits = HexDigits::Upper,
                       std::string_view separator = {}) {
  return hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), digits,
             separator);
}

// The bytes that hex digits of either case spell; anything between them that is not a digit
// (spaces, line breaks) is skipped, and a last digit without its pair is dropped.
inline std::vector<std::uint8_t> unhex(std::string_view text) {
  std::vector<std::uint8_t> out;
  int high = -1;
  for (const char c : text) {
    const int v = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

// The same bytes held in a string.
inline std::string unhex_text(std::string_view text) {
  const std::vector<std::uint8_t> bytes = unhex(text);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace folium_testing
