#pragma once
// SHA-256 of a byte string, through the system's libcrypto (loaded on first use).

#include <array>
#include <cstdint>
#include <expected>

#include "folium/crypt/bytes.hpp"
#include "folium/crypt/crypt_error.hpp"

namespace folium_crypt {

using Sha256 = std::array<std::uint8_t, 32>;

// The digest of `bytes`; `Unsupported` when libcrypto cannot be loaded.
std::expected<Sha256, CryptError> sha256(ByteView bytes);

}  // namespace folium_crypt
