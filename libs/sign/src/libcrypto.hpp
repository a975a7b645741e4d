#pragma once
// The system's libcrypto as the signing library uses it: loaded the first time a digest or a
// public-key operation runs, never linked, like the security handlers' own table.

// The EC_KEY form of ECDSA verification is the short road to a prehashed check.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>

#include <expected>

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
};

// The library, loaded once for the process; null when it cannot be loaded or lacks one of
// the functions, then on every later call too.
const Library* library();

// The library, or the error of a system without it.
std::expected<const Library*, SignError> need();

}  // namespace folium_sign::detail::libcrypto
