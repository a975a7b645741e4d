// Without a usable libcrypto no handler opens and no password seems right or wrong: this test
// program runs itself again with a stand-in libcrypto.so.3 (no functions) first on the path.
#include <gtest/gtest.h>
#include <unistd.h>

#include "folium/crypt/aes_cbc.hpp"
#include "folium/crypt/libcrypto.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/testing/own_test.hpp"

using namespace folium_crypt;

namespace {

EncryptDict dict(std::int64_t version, std::int64_t revision, std::size_t hash_size) {
  EncryptDict d;
  d.filter = "Standard";
  d.version = version;
  d.revision = revision;
  d.length = revision >= 5 ? 256 : 128;
  d.owner_value = Bytes(hash_size, 0x4F);
  d.user_value = Bytes(hash_size, 0x55);
  if (revision >= 5) {
    d.owner_key = Bytes(32, 1);
    d.user_key = Bytes(32, 2);
    d.perms = Bytes(16, 3);
  }
  if (version >= 4) {
    d.crypt_filters = {{"StdCF", revision >= 5 ? Method::AesV3 : Method::AesV2}};
    d.stream_filter = d.string_filter = "StdCF";
  }
  return d;
}

}  // namespace

// Run only by the test below, in a process that cannot load libcrypto.
TEST(MissingLibcrypto, DISABLED_InProcessWithoutIt) {
  auto loaded = load_libcrypto();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind, CryptError::Kind::Unsupported);
  EXPECT_NE(loaded.error().message().find("libcrypto"), std::string::npos);
  // A second ask gives the same answer (the failed load is kept, not retried).
  EXPECT_EQ(load_libcrypto().error(), loaded.error());

  const struct {
    const char* name;
    EncryptDict dict;
  } cases[] = {
      {"R2 RC4", dict(1, 2, 32)},     {"R3 RC4", dict(2, 3, 32)},
      {"R4 AES-128", dict(4, 4, 32)}, {"R5 AES-256", dict(5, 5, 48)},
      {"R6 AES-256", dict(5, 6, 48)},
  };
  const std::optional<std::string> passwords[] = {std::nullopt, "", "u", "o"};
  const Bytes id(16, 7);
  for (const auto& c : cases) {
    for (const auto& password : passwords) {
      SCOPED_TRACE(std::string(c.name) + " password " + password.value_or("(none)"));
      auto opened = SecurityHandler::open(c.dict, id, password);
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error(), loaded.error());
    }
  }
  // A key made and dropped without the library is still wiped without it.
  { auto cipher = aes_cbc::Cipher::create(Bytes(32, 9)); }
}

TEST(MissingLibcrypto, NothingOpensWithoutIt) {
  folium_testing::expect_own_test_passes("MissingLibcrypto.DISABLED_InProcessWithoutIt",
                                         {"LD_LIBRARY_PATH=" CRYPT_STAND_IN_DIR});
}
