/*
 * Binds the libcrypto functions used by the digests and ciphers at run time, so the program can
 * start without the library. `load` fills a table of function pointers, `library` hands out that
 * one table or null, and `load_libcrypto` turns null into an error callers can return.
 * `release_thread_state` goes round the table and asks the dynamic loader directly, so that it
 * does not trigger a load.
 */
#include "src/libcrypto.hpp"

#include <dlfcn.h>

#include <optional>

#include "folium/crypt/libcrypto.hpp"
#include "folium/platform/loaded_library.hpp"

namespace folium_crypt {
namespace detail::libcrypto {
namespace {

using folium_platform::loaded_library::take;

std::optional<Library> load() {
  // The soname of OpenSSL 3's libcrypto.
  void* handle = folium_platform::loaded_library::open("libcrypto.so.3");
  if (handle == nullptr) return std::nullopt;
  Library lib{};
  const bool all = take(handle, "EVP_md5", lib.md5) && take(handle, "EVP_sha256", lib.sha256) &&
                   take(handle, "EVP_sha384", lib.sha384) &&
                   take(handle, "EVP_sha512", lib.sha512) &&
                   take(handle, "EVP_MD_CTX_new", lib.md_ctx_new) &&
                   take(handle, "EVP_MD_CTX_free", lib.md_ctx_free) &&
                   take(handle, "EVP_DigestInit_ex", lib.digest_init) &&
                   take(handle, "EVP_DigestUpdate", lib.digest_update) &&
                   take(handle, "EVP_DigestFinal_ex", lib.digest_final) &&
                   take(handle, "EVP_aes_128_cbc", lib.aes_128_cbc) &&
                   take(handle, "EVP_aes_256_cbc", lib.aes_256_cbc) &&
                   take(handle, "EVP_CIPHER_CTX_new", lib.cipher_ctx_new) &&
                   take(handle, "EVP_CIPHER_CTX_free", lib.cipher_ctx_free) &&
                   take(handle, "EVP_CipherInit_ex", lib.cipher_init) &&
                   take(handle, "EVP_CIPHER_CTX_set_padding", lib.cipher_set_padding) &&
                   take(handle, "EVP_CipherUpdate", lib.cipher_update) &&
                   take(handle, "OPENSSL_cleanse", lib.cleanse);
  // All or nothing: one missing symbol fails the whole load, so users of the table test only the
  // `Library` pointer, not each function.
  if (!all) return std::nullopt;
  return lib;
}

}  // namespace

const Library* library() { return folium_platform::loaded_library::once<load>(); }

}  // namespace detail::libcrypto

std::expected<void, CryptError> load_libcrypto() {
  if (detail::libcrypto::library() == nullptr)
    return std::unexpected(
        CryptError::unsupported("the system's libcrypto (libcrypto.so.3) could not be loaded"));
  return {};
}

void release_thread_state() {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, whoever loaded it.
  // Success still adds a reference, which the dlclose below gives back.
  void* handle = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (handle == nullptr) return;
  void (*stop)() = nullptr;
  // `stop` points into the library, so it has to run before the handle is closed.
  if (folium_platform::loaded_library::take(handle, "OPENSSL_thread_stop", stop)) stop();
  ::dlclose(handle);
}

}  // namespace folium_crypt
