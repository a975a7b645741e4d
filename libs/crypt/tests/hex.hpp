#pragma once
// Hex helpers for the crypt tests.

#include <string>
#include <string_view>

#include "folium/crypt/bytes.hpp"

namespace crypt_test {

// Bytes from hex digits; spaces are ignored.
inline folium_crypt::Bytes unhex(std::string_view hex) {
  folium_crypt::Bytes out;
  int hi = -1;
  for (char c : hex) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

inline std::string hex(folium_crypt::ByteView bytes) {
  static const char* DIGITS = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += DIGITS[b >> 4];
    out += DIGITS[b & 15];
  }
  return out;
}

inline folium_crypt::Bytes bytes(std::string_view text) {
  return folium_crypt::Bytes(text.begin(), text.end());
}

}  // namespace crypt_test
