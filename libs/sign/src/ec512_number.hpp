#pragma once
// What a brainpoolP512r1 number holds, for the verification that reads it as libcrypto's.

#include "folium/sign/ec512.hpp"
#include "src/libcrypto.hpp"

struct folium_sign::ec512::Number::Impl {
  BIGNUM* bn = nullptr;
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (bn != nullptr) detail::libcrypto::library()->bn_free(bn);
  }
};
