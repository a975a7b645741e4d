#pragma once
// The system library that every digest and AES cipher of the security handlers runs on. It
// is loaded the first time one is needed; `SecurityHandler::open` loads it itself, and new
// encryption (`create`) needs it loaded first.

#include <expected>

#include "folium/crypt/crypt_error.hpp"

namespace folium_crypt {

// Loads the system's libcrypto if it is not loaded yet (once for the process,
// thread-safe). `Unsupported` when it cannot be loaded, then on every later call too: no
// document can then be decrypted or encrypted.
std::expected<void, CryptError> load_libcrypto();

// Frees what libcrypto keeps for the calling thread (its error queue above all), when the
// process has loaded it; never loads it. A thread of its own that may still be ending while
// the process exits calls it as its last work: libcrypto otherwise frees that state only from
// the thread's exit, which then races the exit's own clean-up.
void release_thread_state();

}  // namespace folium_crypt
