/*
 * Hashes a list of byte spans as one message, with the libcrypto digest picked by `md_of`.
 * `digest` runs init, update and final on one context, which the unique_ptr frees on every way
 * out, throws included.
 */
#include "digest.hpp"

#include "src/libcrypto.hpp"

#include <memory>
#include <stdexcept>

namespace folium_crypt::detail {

namespace {

const EVP_MD* md_of(const libcrypto::Library& lib, Hash hash) {
  switch (hash) {
    case Hash::Md5:
      return lib.md5();
    case Hash::Sha256:
      return lib.sha256();
    case Hash::Sha384:
      return lib.sha384();
    case Hash::Sha512:
      return lib.sha512();
  }
  return nullptr;
}

}  // namespace

Bytes digest(Hash hash, std::initializer_list<ByteView> parts) {
  const libcrypto::Library* lib = libcrypto::library();
  if (lib == nullptr) throw std::runtime_error("libcrypto could not be loaded");
  std::unique_ptr<EVP_MD_CTX, decltype(lib->md_ctx_free)> ctx(lib->md_ctx_new(), lib->md_ctx_free);
  if (!ctx || lib->digest_init(ctx.get(), md_of(*lib, hash), nullptr) != 1)
    throw std::runtime_error("libcrypto digest initialisation failed");
  for (ByteView part : parts) {
    // Empty parts are skipped, so a caller can pass an empty view for an optional piece, as
    // `file_key_r4` does for its metadata marker.
    if (!part.empty() && lib->digest_update(ctx.get(), part.data(), part.size()) != 1)
      throw std::runtime_error("libcrypto digest update failed");
  }
  // Sized for the largest digest, then cut to the length libcrypto reports, 16 bytes for MD5.
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int len = 0;
  if (lib->digest_final(ctx.get(), out.data(), &len) != 1)
    throw std::runtime_error("libcrypto digest finalisation failed");
  out.resize(len);
  return out;
}

}  // namespace folium_crypt::detail
