#pragma once
// The system's libcrypto as the signing library uses it: loaded the first time a digest or a
// public-key operation runs, never linked, like the security handlers' own table.

// The EC_KEY form of ECDSA verification is the short road to a prehashed check.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/err.h>
#include <openssl/hmac.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdint>
#include <expected>
#include <span>
#include <utility>
#include <vector>

#include "folium/sign/error.hpp"

namespace folium_sign::detail::libcrypto {

// The functions the signing library calls, taken from the loaded library.
struct Library {
  decltype(&::EVP_get_digestbyname) digest_by_name;
  decltype(&::EVP_MD_CTX_new) md_ctx_new;
  decltype(&::EVP_MD_CTX_free) md_ctx_free;
  decltype(&::EVP_DigestInit_ex) digest_init;
  decltype(&::EVP_DigestUpdate) digest_update;
  decltype(&::EVP_DigestFinal_ex) digest_final;
  // Big numbers, for the RSA public operation and the brainpoolP512r1 arithmetic.
  decltype(&::BN_new) bn_new;
  decltype(&::BN_free) bn_free;
  decltype(&::BN_dup) bn_dup;
  decltype(&::BN_bin2bn) bn_bin2bn;
  decltype(&::BN_bn2binpad) bn_bn2binpad;
  decltype(&::BN_CTX_new) bn_ctx_new;
  decltype(&::BN_CTX_free) bn_ctx_free;
  decltype(&::BN_mod_add) bn_mod_add;
  decltype(&::BN_mod_sub) bn_mod_sub;
  decltype(&::BN_mod_add_quick) bn_mod_add_quick;
  decltype(&::BN_mod_sub_quick) bn_mod_sub_quick;
  decltype(&::BN_mod_mul) bn_mod_mul;
  decltype(&::BN_mod_inverse) bn_mod_inverse;
  decltype(&::BN_mod_exp) bn_mod_exp;
  decltype(&::BN_nnmod) bn_nnmod;
  decltype(&::BN_mul) bn_mul;
  decltype(&::BN_sub) bn_sub;
  decltype(&::BN_cmp) bn_cmp;
  decltype(&::BN_is_zero) bn_is_zero;
  decltype(&::BN_num_bits) bn_num_bits;
  decltype(&::BN_is_bit_set) bn_is_bit_set;
  decltype(&::BN_mod_sqrt) bn_mod_sqrt;
  // ECDSA on the curves libcrypto knows, and Ed25519.
  decltype(&::EC_GROUP_new_by_curve_name) ec_group_new;
  decltype(&::EC_GROUP_free) ec_group_free;
  decltype(&::EC_GROUP_get0_order) ec_group_order;
  decltype(&::EC_POINT_new) ec_point_new;
  decltype(&::EC_POINT_free) ec_point_free;
  decltype(&::EC_POINT_oct2point) ec_point_decode;
  decltype(&::EC_KEY_new) ec_key_new;
  decltype(&::EC_KEY_free) ec_key_free;
  decltype(&::EC_KEY_set_group) ec_key_set_group;
  decltype(&::EC_KEY_set_public_key) ec_key_set_public;
  decltype(&::ECDSA_SIG_new) ecdsa_sig_new;
  decltype(&::ECDSA_SIG_free) ecdsa_sig_free;
  decltype(&::ECDSA_SIG_set0) ecdsa_sig_set0;
  decltype(&::ECDSA_do_verify) ecdsa_verify;
  decltype(&::EVP_PKEY_new_raw_public_key) pkey_new_raw_public;
  decltype(&::EVP_PKEY_free) pkey_free;
  decltype(&::EVP_DigestVerifyInit) digest_verify_init;
  decltype(&::EVP_DigestVerify) digest_verify;
  // Private keys: RSA through libcrypto's own key objects, EC scalars through point arithmetic.
  decltype(&::d2i_AutoPrivateKey) d2i_auto_private_key;
  decltype(&::d2i_PrivateKey) d2i_private_key;
  decltype(&::EVP_PKEY_get_base_id) pkey_base_id;
  decltype(&::EVP_PKEY_get_bits) pkey_bits;
  decltype(&::EVP_PKEY_CTX_new_id) pkey_ctx_new_id;
  decltype(&::EVP_PKEY_CTX_free) pkey_ctx_free;
  decltype(&::EVP_PKEY_keygen_init) pkey_keygen_init;
  decltype(&::EVP_PKEY_CTX_set_rsa_keygen_bits) pkey_set_rsa_bits;
  decltype(&::EVP_PKEY_keygen) pkey_keygen;
  decltype(&::EVP_PKEY2PKCS8) pkey_to_pkcs8;
  decltype(&::i2d_PKCS8_PRIV_KEY_INFO) i2d_pkcs8;
  decltype(&::PKCS8_PRIV_KEY_INFO_free) pkcs8_free;
  decltype(&::EVP_DigestSignInit) digest_sign_init;
  decltype(&::EVP_DigestSign) digest_sign;
  decltype(&::EC_POINT_mul) ec_point_mul;
  decltype(&::EC_POINT_point2oct) ec_point_encode;
  decltype(&::BN_clear_free) bn_clear_free;
  decltype(&::BN_add) bn_add;
  decltype(&::OPENSSL_cleanse) cleanse;
  decltype(&::CRYPTO_free) crypto_free;
  // The password-based pieces of digital-ID files.
  decltype(&::HMAC) hmac;
  decltype(&::PKCS5_PBKDF2_HMAC) pbkdf2;
  decltype(&::PKCS12_key_gen_uni) pkcs12_key_gen;
  decltype(&::EVP_CIPHER_CTX_new) cipher_ctx_new;
  decltype(&::EVP_CIPHER_CTX_free) cipher_ctx_free;
  decltype(&::EVP_CIPHER_fetch) cipher_fetch;
  decltype(&::EVP_CIPHER_free) cipher_free;
  decltype(&::EVP_CipherInit_ex) cipher_init;
  decltype(&::EVP_CIPHER_CTX_set_key_length) cipher_set_key_length;
  decltype(&::EVP_CIPHER_CTX_set_padding) cipher_set_padding;
  decltype(&::EVP_CIPHER_CTX_ctrl) cipher_ctrl;
  decltype(&::EVP_CipherUpdate) cipher_update;
  decltype(&::EVP_CipherFinal_ex) cipher_final;
  decltype(&::OSSL_LIB_CTX_new) lib_ctx_new;
  decltype(&::OSSL_PROVIDER_load) provider_load;
  decltype(&::RAND_bytes) rand_bytes;
  decltype(&::ERR_get_error) err_get;
  decltype(&::ERR_error_string_n) err_string;
};

// The library, loaded once for the process; null when it cannot be loaded or lacks one of
// the functions, then on every later call too.
const Library* library();

// The library, or the error of a system without it.
std::expected<const Library*, SignError> need();

// A library context of its own holding the legacy provider (RC2 of old digital-ID files), so
// that the process's default context never gains those algorithms; null when unavailable.
OSSL_LIB_CTX* legacy_context();

// Overwrites secret bytes before their memory goes back.
void wipe(std::span<std::uint8_t> bytes);

// Bytes that wipe themselves when dropped: passwords, derived keys, decrypted bags.
struct Secret {
  std::vector<std::uint8_t> bytes;
  Secret() = default;
  explicit Secret(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
  Secret(const Secret&) = default;
  Secret& operator=(const Secret&) = default;
  Secret(Secret&&) noexcept = default;
  Secret& operator=(Secret&&) noexcept = default;
  ~Secret() { wipe(bytes); }
};

}  // namespace folium_sign::detail::libcrypto
