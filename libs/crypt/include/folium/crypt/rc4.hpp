#pragma once
// The RC4 stream cipher of the revision 2 to 4 security handlers.

#include "folium/crypt/bytes.hpp"

namespace folium_crypt::rc4 {

// RC4 of `data` under `key`; encrypting and decrypting are the same call. The result
// has the data's length. An empty key returns the data unchanged. Never fails.
Bytes rc4(ByteView key, ByteView data);

}  // namespace folium_crypt::rc4
