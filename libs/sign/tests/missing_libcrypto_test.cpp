// On a system without libcrypto, what needs it says so, and nothing crashes. The test runs
// itself again with a stand-in libcrypto.so.3 first on the library path.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "folium/sign/ec512.hpp"
#include "folium/sign/keys.hpp"
#include "folium/testing/own_test.hpp"

namespace {

namespace keys = folium_sign::keys;

TEST(MissingLibcrypto, DISABLED_InProcessWithoutIt) {
  const auto missing = folium_sign::SignError::of(folium_sign::SignError::Kind::LibcryptoMissing);
  const std::vector<std::uint8_t> abc = {'a', 'b', 'c'};
  for (auto alg : keys::kDigests) EXPECT_EQ(keys::digest(alg, {abc}).error(), missing);
  EXPECT_FALSE(folium_sign::ec512::Curve::brainpool_p512r1().has_value());
  EXPECT_FALSE(folium_sign::ec512::big(abc).has_value());
  keys::Notes notes;
  const keys::PublicKey p256{keys::PublicKey::P256{std::vector<std::uint8_t>(65, 4)}};
  EXPECT_EQ(p256.verify_noting(keys::Scheme::ecdsa(), keys::DigestAlg::Sha256, abc, abc, notes)
                .error(),
            missing);
  const keys::PublicKey rsa{keys::PublicKey::Rsa{std::vector<std::uint8_t>(256, 0xFF), {1, 0, 1}}};
  EXPECT_EQ(rsa.verify_noting(keys::Scheme::rsa_pkcs1(), keys::DigestAlg::Sha256, abc, abc, notes)
                .error(),
            missing);
}

TEST(MissingLibcrypto, WhatNeedsItSaysSo) {
  folium_testing::expect_own_test_passes("MissingLibcrypto.DISABLED_InProcessWithoutIt",
                                         {"LD_LIBRARY_PATH=" SIGN_STAND_IN_DIR});
}

}  // namespace
