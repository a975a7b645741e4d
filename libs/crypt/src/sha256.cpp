/*
 * Checks that libcrypto loads before hashing, so a library that cannot be loaded comes back as an
 * error and not as a digest.
 */
#include "folium/crypt/sha256.hpp"

#include <algorithm>

#include "digest.hpp"
#include "folium/crypt/libcrypto.hpp"

namespace folium_crypt {

std::expected<Sha256, CryptError> sha256(ByteView bytes) {
  if (auto loaded = load_libcrypto(); !loaded) return std::unexpected(loaded.error());
  const Bytes d = detail::digest(detail::Hash::Sha256, {bytes});
  Sha256 out{};
  std::copy_n(d.begin(), std::min(d.size(), out.size()), out.begin());
  return out;
}

}  // namespace folium_crypt
