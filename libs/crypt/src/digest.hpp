#pragma once
// Message digests through libcrypto, for the key derivations.

#include <initializer_list>

#include "folium/crypt/bytes.hpp"

namespace folium_crypt::detail {

enum class Hash { Md5, Sha256, Sha384, Sha512 };

// The digest of the concatenation of `parts`. Throws std::runtime_error only when
// libcrypto itself fails (no provider for the digest) or was never loaded: the handlers
// load it before they derive any key (`load_libcrypto`), so either is an internal fault.
Bytes digest(Hash hash, std::initializer_list<ByteView> parts);

}  // namespace folium_crypt::detail
