#include "folium/crypt/rc4.hpp"

#include <array>
#include <utility>

namespace folium_crypt::rc4 {

// Written here rather than taken from libcrypto: OpenSSL 3 keeps RC4 only in its legacy
// provider, which is often not installed, and old PDF files still need it.
Bytes rc4(ByteView key, ByteView data) {
  Bytes out(data.begin(), data.end());
  if (key.empty()) return out;

  std::array<std::uint8_t, 256> s;
  for (std::size_t i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + s[i] + key[i % key.size()]);
    std::swap(s[i], s[j]);
  }

  std::uint8_t i = 0;
  j = 0;
  for (std::uint8_t& byte : out) {
    i = static_cast<std::uint8_t>(i + 1);
    j = static_cast<std::uint8_t>(j + s[i]);
    std::swap(s[i], s[j]);
    byte ^= s[static_cast<std::uint8_t>(s[i] + s[j])];
  }
  return out;
}

}  // namespace folium_crypt::rc4
