/*
 * Binds the OpenSSL 3 crypto library at run time rather than at link time, filling a table of
 * function pointers that the rest of the signing code calls through. The table is reached through
 * library(), which yields null when it is unavailable, or through need(), which turns that null
 * into a SignError. On top of the table sit a separate OpenSSL context with the legacy algorithms
 * enabled and a buffer wipe that works even without the library.
 */
#include "src/libcrypto.hpp"

#include <optional>

#include "folium/platform/loaded_library.hpp"

namespace folium_sign::detail::libcrypto {
namespace {

// Pairs exported symbol names with slots in Library. The name is a plain string, so the compiler
// can't check it against the slot: a new entry needs the exact exported name and a slot whose
// signature matches that function.
std::optional<Library> load() {
  return folium_platform::loaded_library::table<Library>(
      "libcrypto.so.3", [](Library& lib, const auto& take) {
        take("EVP_get_digestbyname", lib.digest_by_name);
        take("EVP_MD_CTX_new", lib.md_ctx_new);
        take("EVP_MD_CTX_free", lib.md_ctx_free);
        take("EVP_DigestInit_ex", lib.digest_init);
        take("EVP_DigestUpdate", lib.digest_update);
        take("EVP_DigestFinal_ex", lib.digest_final);
        take("BN_new", lib.bn_new);
        take("BN_free", lib.bn_free);
        take("BN_dup", lib.bn_dup);
        take("BN_bin2bn", lib.bn_bin2bn);
        take("BN_bn2binpad", lib.bn_bn2binpad);
        take("BN_CTX_new", lib.bn_ctx_new);
        take("BN_CTX_free", lib.bn_ctx_free);
        take("BN_mod_add", lib.bn_mod_add);
        take("BN_mod_sub", lib.bn_mod_sub);
        // The quick variants skip the full reduction, so both operands must already lie in 0..m-1.
        // With m = 7, 5 + 4 = 9 needs one subtraction to give 2.
        take("BN_mod_add_quick", lib.bn_mod_add_quick);
        take("BN_mod_sub_quick", lib.bn_mod_sub_quick);
        take("BN_mod_mul", lib.bn_mod_mul);
        take("BN_mod_inverse", lib.bn_mod_inverse);
        take("BN_mod_exp", lib.bn_mod_exp);
        // Gives a remainder that is never negative: -3 mod 7 yields 4, not -3.
        take("BN_nnmod", lib.bn_nnmod);
        take("BN_mul", lib.bn_mul);
        take("BN_sub", lib.bn_sub);
        take("BN_cmp", lib.bn_cmp);
        take("BN_is_zero", lib.bn_is_zero);
        take("BN_num_bits", lib.bn_num_bits);
        take("BN_is_bit_set", lib.bn_is_bit_set);
        take("BN_mod_sqrt", lib.bn_mod_sqrt);
        take("EC_GROUP_new_by_curve_name", lib.ec_group_new);
        take("EC_GROUP_free", lib.ec_group_free);
        // OpenSSL's get0 naming means a borrowed pointer: the order belongs to the group and must
        // not be freed or outlive it.
        take("EC_GROUP_get0_order", lib.ec_group_order);
        take("EC_POINT_new", lib.ec_point_new);
        take("EC_POINT_free", lib.ec_point_free);
        take("EC_POINT_oct2point", lib.ec_point_decode);
        take("EC_KEY_new", lib.ec_key_new);
        take("EC_KEY_free", lib.ec_key_free);
        take("EC_KEY_set_group", lib.ec_key_set_group);
        take("EC_KEY_set_public_key", lib.ec_key_set_public);
        take("ECDSA_SIG_new", lib.ecdsa_sig_new);
        take("ECDSA_SIG_free", lib.ecdsa_sig_free);
        // On success the signature takes ownership of both numbers passed in, so the caller frees
        // them only if the call fails.
        take("ECDSA_SIG_set0", lib.ecdsa_sig_set0);
        take("ECDSA_do_verify", lib.ecdsa_verify);
        take("EVP_PKEY_new_raw_public_key", lib.pkey_new_raw_public);
        take("EVP_PKEY_free", lib.pkey_free);
        take("EVP_DigestVerifyInit", lib.digest_verify_init);
        take("EVP_DigestVerify", lib.digest_verify);
        take("d2i_AutoPrivateKey", lib.d2i_auto_private_key);
        take("d2i_PrivateKey", lib.d2i_private_key);
        take("EVP_PKEY_get_base_id", lib.pkey_base_id);
        take("EVP_PKEY_get_bits", lib.pkey_bits);
        take("EVP_PKEY_CTX_new_id", lib.pkey_ctx_new_id);
        take("EVP_PKEY_CTX_free", lib.pkey_ctx_free);
        take("EVP_PKEY_keygen_init", lib.pkey_keygen_init);
        take("EVP_PKEY_CTX_set_rsa_keygen_bits", lib.pkey_set_rsa_bits);
        take("EVP_PKEY_keygen", lib.pkey_keygen);
        take("EVP_PKEY2PKCS8", lib.pkey_to_pkcs8);
        take("i2d_PKCS8_PRIV_KEY_INFO", lib.i2d_pkcs8);
        take("PKCS8_PRIV_KEY_INFO_free", lib.pkcs8_free);
        take("EVP_DigestSignInit", lib.digest_sign_init);
        take("EVP_DigestSign", lib.digest_sign);
        take("EC_POINT_mul", lib.ec_point_mul);
        take("EC_POINT_point2oct", lib.ec_point_encode);
        take("BN_clear_free", lib.bn_clear_free);
        take("BN_add", lib.bn_add);
        take("OPENSSL_cleanse", lib.cleanse);
        // OPENSSL_free is a macro and has no symbol to look up. The function beneath it is bound
        // instead, and it also takes a file name and line number.
        take("CRYPTO_free", lib.crypto_free);
        take("HMAC", lib.hmac);
        take("PKCS5_PBKDF2_HMAC", lib.pbkdf2);
        take("PKCS12_key_gen_uni", lib.pkcs12_key_gen);
        take("EVP_CIPHER_CTX_new", lib.cipher_ctx_new);
        take("EVP_CIPHER_CTX_free", lib.cipher_ctx_free);
        take("EVP_CIPHER_fetch", lib.cipher_fetch);
        take("EVP_CIPHER_free", lib.cipher_free);
        take("EVP_CipherInit_ex", lib.cipher_init);
        take("EVP_CIPHER_CTX_set_key_length", lib.cipher_set_key_length);
        take("EVP_CIPHER_CTX_set_padding", lib.cipher_set_padding);
        take("EVP_CIPHER_CTX_ctrl", lib.cipher_ctrl);
        take("EVP_CipherUpdate", lib.cipher_update);
        take("EVP_CipherFinal_ex", lib.cipher_final);
        take("OSSL_LIB_CTX_new", lib.lib_ctx_new);
        take("OSSL_PROVIDER_load", lib.provider_load);
        take("RAND_bytes", lib.rand_bytes);
        take("ERR_get_error", lib.err_get);
        take("ERR_error_string_n", lib.err_string);
      });
}

}  // namespace

const Library* library() { return folium_platform::loaded_library::once<load>(); }

// For callers that report errors: a null table becomes LibcryptoMissing, so a returned pointer is
// never null.
std::expected<const Library*, SignError> need() {
  if (const Library* lib = library()) return lib;
  return std::unexpected(SignError::of(SignError::Kind::LibcryptoMissing));
}

namespace {
// Builds a context of its own so that the legacy provider isn't added to the process-wide default
// context. Both providers are needed, because loading one explicitly stops OpenSSL from loading
// the default provider by itself as a fallback.
OSSL_LIB_CTX* make_legacy() {
  const Library* lib = library();
  if (lib == nullptr) return nullptr;
  OSSL_LIB_CTX* ctx = lib->lib_ctx_new();
  if (ctx == nullptr) return nullptr;
  // Kept for the process's life, like the loaded library itself.
  if (lib->provider_load(ctx, "legacy") == nullptr || lib->provider_load(ctx, "default") == nullptr)
    return nullptr;
  return ctx;
}
}  // namespace

// The static is initialised once, even with concurrent first calls. A null result is kept too, so
// a failed setup isn't retried and callers must check for null on each use.
OSSL_LIB_CTX* legacy_context() {
  static OSSL_LIB_CTX* const ctx = make_legacy();
  return ctx;
}

// Uses OpenSSL's cleanse when the table is available and otherwise clears by hand, so key material
// can be erased in either case.
void wipe(std::span<std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (const Library* lib = library()) {
    lib->cleanse(bytes.data(), bytes.size());
    return;
  }
  // Writing through volatile keeps the compiler from dropping the stores as dead when the buffer
  // is not read again.
  volatile std::uint8_t* p = bytes.data();
  for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

}  // namespace folium_sign::detail::libcrypto
