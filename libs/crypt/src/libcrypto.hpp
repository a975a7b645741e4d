#pragma once
// The system's libcrypto, loaded the first time a digest or an AES cipher runs instead of
// linked: linked, it was mapped and relocated at every start of every process, though only
// encrypted documents and new encryption ever need it.

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace folium_crypt::detail::libcrypto {

// The functions the digests and ciphers call, taken from the loaded library.
struct Library {
  decltype(&::EVP_md5) md5;
  decltype(&::EVP_sha256) sha256;
  decltype(&::EVP_sha384) sha384;
  decltype(&::EVP_sha512) sha512;
  decltype(&::EVP_MD_CTX_new) md_ctx_new;
  decltype(&::EVP_MD_CTX_free) md_ctx_free;
  decltype(&::EVP_DigestInit_ex) digest_init;
  decltype(&::EVP_DigestUpdate) digest_update;
  decltype(&::EVP_DigestFinal_ex) digest_final;
  decltype(&::EVP_aes_128_cbc) aes_128_cbc;
  decltype(&::EVP_aes_256_cbc) aes_256_cbc;
  decltype(&::EVP_CIPHER_CTX_new) cipher_ctx_new;
  decltype(&::EVP_CIPHER_CTX_free) cipher_ctx_free;
  decltype(&::EVP_CipherInit_ex) cipher_init;
  decltype(&::EVP_CIPHER_CTX_set_padding) cipher_set_padding;
  decltype(&::EVP_CipherUpdate) cipher_update;
  decltype(&::OPENSSL_cleanse) cleanse;
};

// The library, loaded once for the process (thread-safe); null when the system's
// libcrypto cannot be loaded or lacks one of the functions, and then on every later call.
const Library* library();

}  // namespace folium_crypt::detail::libcrypto
