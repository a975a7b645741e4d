#pragma once
// Byte buffers shared by the ciphers and the security handler.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace folium_crypt {

// An owned byte buffer: keys, ciphertexts, password bytes.
using Bytes = std::vector<std::uint8_t>;
// A read-only view of bytes that a function only reads.
using ByteView = std::span<const std::uint8_t>;

// Views the bytes of a text (names, passwords, literal test data) without copying.
inline ByteView view_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace folium_crypt
