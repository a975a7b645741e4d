// New encryption values: what each level writes, that the handler's own
// authentication accepts exactly the right passwords, and the seed derivations.

#include <gtest/gtest.h>

#include <folium/testing/tools.hpp>

#include "folium/crypt/aes_cbc.hpp"
#include "folium/crypt/encryption_setup.hpp"
#include "hex.hpp"

namespace {

using namespace folium_crypt;

EncryptionSetup setup(Algorithm a, std::string user, std::string owner, std::int32_t perms) {
  EncryptionSetup s;
  for (std::size_t i = 0; i < s.seed.size(); ++i) s.seed[i] = static_cast<std::uint8_t>(i * 13 + 1);
  s.user_password = std::move(user);
  s.owner_password = std::move(owner);
  s.permissions = perms;
  s.algorithm = a;
  return s;
}

const Bytes ID = crypt_test::unhex("00112233445566778899AABBCCDDEEFF");

TEST(EncryptionCreate, LevelsAndPasswords) {
  struct Case {
    Algorithm algorithm;
    std::int64_t v, r, length;
    std::vector<std::pair<std::string, Method>> filters;
    std::string stream_filter;
  } cases[] = {
      {Algorithm::Rc4_40, 1, 2, 40, {}, ""},
      {Algorithm::Rc4_128, 2, 3, 128, {}, ""},
      {Algorithm::Aes128, 4, 4, 128, {{"StdCF", Method::AesV2}}, "StdCF"},
      {Algorithm::Aes256, 5, 6, 256, {{"StdCF", Method::AesV3}}, "StdCF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    SecurityHandler h = create(setup(c.algorithm, "user", "owner", 0), ID);
    const EncryptDict& d = h.encrypt_dict();
    EXPECT_EQ(d.filter, "Standard");
    EXPECT_EQ(d.version, c.v);
    EXPECT_EQ(d.revision, c.r);
    EXPECT_EQ(d.length, c.length);
    EXPECT_EQ(d.crypt_filters, c.filters);
    EXPECT_EQ(d.stream_filter, c.stream_filter);
    EXPECT_EQ(d.string_filter, c.stream_filter);
    EXPECT_TRUE(d.file_filter.empty());
    EXPECT_EQ(d.permissions, -3904);
    EXPECT_FALSE(h.restricted());
    EXPECT_EQ(h.user_password().has_value(), c.r != 6);

    auto user = SecurityHandler::open(d, ID, "user");
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->restricted());
    EXPECT_EQ(user->file_key(), h.file_key());
    auto owner = SecurityHandler::open(d, ID, "owner");
    ASSERT_TRUE(owner);
    EXPECT_FALSE(owner->restricted());
    EXPECT_EQ(owner->file_key(), h.file_key());
    for (const char* wrong : {"", "x", "Owner"})
      EXPECT_EQ(SecurityHandler::open(d, ID, std::string(wrong)).error().kind,
                CryptError::Kind::WrongPassword);

    // Without an owner password the user password opens it, unrestricted; nothing else does.
    const SecurityHandler no_owner = create(setup(c.algorithm, "user", "", 0), ID);
    const EncryptDict& e = no_owner.encrypt_dict();
    EXPECT_EQ(SecurityHandler::open(e, ID, std::string()).error().kind,
              CryptError::Kind::WrongPassword);
    auto both = SecurityHandler::open(e, ID, "user");
    ASSERT_TRUE(both);
    EXPECT_FALSE(both->restricted());
  }
}

TEST(EncryptionCreate, PermissionMask) {
  struct Case {
    std::int32_t in, out;
  } cases[] = {{0, -3904}, {-1, -4}, {4, -3900}, {0x0F3C, -4}, {0x3, -3904}, {0x10000, -3904}};
  for (const auto& c : cases)
    EXPECT_EQ(create(setup(Algorithm::Rc4_40, "u", "o", c.in), ID).encrypt_dict().permissions,
              c.out)
        << c.in;
}

TEST(EncryptionCreate, Aes256ValuesFromTheSeed) {
  for (bool metadata : {true, false}) {
    EncryptionSetup s = setup(Algorithm::Aes256, "u", "o", 4);
    s.encrypt_metadata = metadata;
    SecurityHandler h = create(s, {});
    const EncryptDict& d = h.encrypt_dict();
    EXPECT_EQ(d.encrypt_metadata, metadata);
    EXPECT_EQ(h.file_key(), expand(s.seed, FILE_KEY_LABEL, 32));
    Bytes salts = expand(s.seed, SALTS_LABEL, 32);
    ASSERT_EQ(d.user_value.size(), 48u);
    ASSERT_EQ(d.owner_value.size(), 48u);
    EXPECT_EQ(Bytes(d.user_value.begin() + 32, d.user_value.end()),
              Bytes(salts.begin(), salts.begin() + 16));
    EXPECT_EQ(Bytes(d.owner_value.begin() + 32, d.owner_value.end()),
              Bytes(salts.begin() + 16, salts.end()));
    EXPECT_EQ(d.user_key.size(), 32u);
    EXPECT_EQ(d.owner_key.size(), 32u);
    // /Perms decrypts under the file key to the permission block.
    static const std::uint8_t zero_iv[16] = {};
    Bytes block = aes_cbc::aes_cbc_decrypt(h.file_key(), aes_cbc::Iv(zero_iv), d.perms, false);
    Bytes random = expand(s.seed, PERMISSIONS_LABEL, 4);
    Bytes want = {0xC4, 0xF0, 0xFF,
                  0xFF, 0xFF, 0xFF,
                  0xFF, 0xFF, static_cast<std::uint8_t>(metadata ? 'T' : 'F'),
                  'a',  'd',  'b'};
    want.insert(want.end(), random.begin(), random.end());
    EXPECT_EQ(block, want);
    auto opened = SecurityHandler::open(d, {}, "u");
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->repairs().empty());  // /Perms agrees with /P
    EXPECT_EQ(opened->permissions(), -3900);
  }
  // Another seed, other key and salts; the same seed, the same values.
  EncryptionSetup other = setup(Algorithm::Aes256, "u", "o", 4);
  other.seed[0] ^= 1;
  EXPECT_NE(create(other, {}).file_key(),
            create(setup(Algorithm::Aes256, "u", "o", 4), {}).file_key());
  EXPECT_EQ(create(setup(Algorithm::Aes256, "u", "o", 4), {}).encrypt_dict(),
            create(setup(Algorithm::Aes256, "u", "o", 4), {}).encrypt_dict());
}

TEST(EncryptionCreate, ExpandIsSha256OfSeedLabelAndFourZeros) {
  FOLIUM_REQUIRE_TOOL("openssl");
  Seed seed{};
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(255 - i);
  std::string input(seed.begin(), seed.end());
  input += "FLSalts";
  input.append(4, '\0');
  auto r = folium_testing::run_tool({"openssl", "dgst", "-sha256", "-r"}, input);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string want = r.out.substr(0, 64);
  EXPECT_EQ(crypt_test::hex(expand(seed, "FLSalts", 32)), want);
  EXPECT_EQ(crypt_test::hex(expand(seed, "FLSalts", 5)), want.substr(0, 10));
  EXPECT_EQ(expand(seed, "FLSalts", 100).size(), 32u);
  EXPECT_NE(expand(seed, "FLPerms", 32), expand(seed, "FLSalts", 32));
}

TEST(EncryptionCreate, FreshSeedsDiffer) {
  auto a = fresh_seed();
  auto b = fresh_seed();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_NE(*a, Seed{});
}

}  // namespace
