#pragma once
// Hex helpers for the crypt tests.

#include <string>
#include <string_view>

#include "folium/crypt/bytes.hpp"
#include "folium/testing/hex.hpp"

namespace crypt_test {

// Bytes from hex digits; spaces are ignored.
using folium_testing::unhex;

// Lower-case digits, as openssl prints them.
inline std::string hex(folium_crypt::ByteView bytes) {
  return folium_testing::hex(bytes, folium_testing::HexDigits::Lower);
}

inline folium_crypt::Bytes bytes(std::string_view text) {
  return folium_crypt::Bytes(text.begin(), text.end());
}

}  // namespace crypt_test
