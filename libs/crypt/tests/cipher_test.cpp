// Known-answer tests of RC4 and AES-CBC, and the padding rules around AES.
#include <gtest/gtest.h>

#include "folium/crypt/aes_cbc.hpp"
#include "folium/crypt/rc4.hpp"
#include "hex.hpp"

using namespace folium_crypt;
using crypt_test::hex;
using crypt_test::unhex;

namespace {

struct Rc4Vector {
  const char* key;
  std::size_t offset;
  const char* keystream;  // 16 bytes at `offset`
};

// RFC 6229, section 2 (keystream = encryption of zero bytes).
const Rc4Vector RC4_VECTORS[] = {
    {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
    {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
    {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
    {"01020304050607", 1536, "78b272c96e42eab4c60bd914e39d06e3"},
    {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
    {"0102030405060708090a0b0c0d0e0f10", 4080, "ff38265c1642c1abe8d3c2fe5e572bf8"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 0,
     "eaa6bd25880bf93d3f5d1e4ca2611d91"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 4096,
     "f3e4c0a2e02d1d01f7f0a74618af2b48"},
    {"833222772a", 0, "80ad97bdc973df8a2e879e92a497efda"},
};

TEST(Rc4, MatchesPublishedKeystreams) {
  for (const Rc4Vector& v : RC4_VECTORS) {
    Bytes zeros(v.offset + 16, 0);
    Bytes out = rc4::rc4(unhex(v.key), zeros);
    ASSERT_EQ(out.size(), zeros.size());
    EXPECT_EQ(hex(ByteView(out).subspan(v.offset)), v.keystream)
        << "key " << v.key << " offset " << v.offset;
  }
}

TEST(Rc4, IsItsOwnInverseAndHandlesEmptyInputs) {
  Bytes key = unhex("0102030405");
  Bytes plain = crypt_test::bytes("attack at dawn");
  Bytes c = rc4::rc4(key, plain);
  EXPECT_NE(c, plain);
  EXPECT_EQ(rc4::rc4(key, c), plain);
  EXPECT_EQ(rc4::rc4({}, plain), plain);
  EXPECT_TRUE(rc4::rc4(key, {}).empty());
}

const std::uint8_t ZERO_IV[16] = {};

struct AesVector {
  const char* name;
  const char* key;
  const char* iv;
  const char* plain;
  const char* cipher;
};

const char* SP800_PLAIN =
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710";

const AesVector AES_VECTORS[] = {
    // FIPS-197 appendix C: one block, which CBC with a zero IV leaves as the bare cipher.
    {"FIPS-197 C.1", "000102030405060708090a0b0c0d0e0f", "00000000000000000000000000000000",
     "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"FIPS-197 C.3", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00000000000000000000000000000000", "00112233445566778899aabbccddeeff",
     "8ea2b7ca516745bfeafc49904b496089"},
    // NIST SP 800-38A F.2.1 and F.2.5.
    {"SP 800-38A CBC-AES128", "2b7e151628aed2a6abf7158809cf4f3c",
     "000102030405060708090a0b0c0d0e0f", SP800_PLAIN,
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"SP 800-38A CBC-AES256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "000102030405060708090a0b0c0d0e0f", SP800_PLAIN,
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

TEST(AesCbc, MatchesPublishedVectorsBothWays) {
  for (const AesVector& v : AES_VECTORS) {
    Bytes iv = unhex(v.iv);
    aes_cbc::Iv ivs(iv.data(), 16);
    EXPECT_EQ(hex(aes_cbc::aes_cbc_encrypt(unhex(v.key), ivs, unhex(v.plain), false)),
              hex(unhex(v.cipher)))
        << v.name;
    EXPECT_EQ(hex(aes_cbc::aes_cbc_decrypt(unhex(v.key), ivs, unhex(v.cipher), false)),
              hex(unhex(v.plain)))
        << v.name;
  }
}

TEST(AesCbc, PaddingAndBlockRules) {
  Bytes key = unhex("2b7e151628aed2a6abf7158809cf4f3c");
  aes_cbc::Iv iv(ZERO_IV);
  // Empty data with padding is one block: sixteen bytes of value 16.
  EXPECT_EQ(aes_cbc::aes_cbc_encrypt(key, iv, {}, true),
            aes_cbc::aes_cbc_encrypt(key, iv, Bytes(16, 16), false));
  // Without padding, 20 bytes are zero-filled to 32.
  Bytes twenty(20, 0xAB);
  Bytes filled = twenty;
  filled.resize(32, 0);
  EXPECT_EQ(aes_cbc::aes_cbc_encrypt(key, iv, twenty, false),
            aes_cbc::aes_cbc_encrypt(key, iv, filled, false));
  // Aligned data still gets a whole block of padding.
  EXPECT_EQ(aes_cbc::aes_cbc_encrypt(key, iv, Bytes(32, 1), true).size(), 48u);
  // Decryption drops a trailing partial block, and no whole block gives nothing.
  Bytes c = aes_cbc::aes_cbc_encrypt(key, iv, Bytes(32, 7), false);
  Bytes forty = c;
  forty.resize(40, 0x55);
  EXPECT_EQ(aes_cbc::aes_cbc_decrypt(key, iv, forty, false), Bytes(32, 7));
  EXPECT_TRUE(aes_cbc::aes_cbc_decrypt(key, iv, Bytes(15, 1), true).empty());
  EXPECT_TRUE(aes_cbc::aes_cbc_decrypt(key, iv, {}, true).empty());
}

TEST(AesCbc, UnpaddingIsLenient) {
  Bytes key = unhex("000102030405060708090a0b0c0d0e0f");
  aes_cbc::Iv iv(ZERO_IV);
  struct Case {
    const char* tail;      // the last bytes of a 16-byte plaintext
    std::size_t expected;  // plaintext length after unpadding
  };
  const Case cases[] = {
      {"00", 16},                               // zero is no padding value
      {"030302", 16},                           // the last byte says 2 but the one before differs
      {"0202", 14},                             // valid: two bytes removed
      {"11", 16},                               // 17 is above a block
      {"10101010101010101010101010101010", 0},  // a whole block of padding
  };
  for (const Case& c : cases) {
    Bytes plain(16, 0x41);
    Bytes tail = unhex(c.tail);
    std::copy(tail.begin(), tail.end(), plain.end() - static_cast<std::ptrdiff_t>(tail.size()));
    Bytes enc = aes_cbc::aes_cbc_encrypt(key, iv, plain, false);
    Bytes dec = aes_cbc::aes_cbc_decrypt(key, iv, enc, true);
    EXPECT_EQ(dec.size(), c.expected) << c.tail;
    EXPECT_TRUE(std::equal(dec.begin(), dec.end(), plain.begin())) << c.tail;
  }
  Bytes round = aes_cbc::aes_cbc_decrypt(
      key, iv, aes_cbc::aes_cbc_encrypt(key, iv, crypt_test::bytes("hello"), true), true);
  EXPECT_EQ(round, crypt_test::bytes("hello"));
}

TEST(AesCbc, KeySizeChoice) {
  aes_cbc::Iv iv(ZERO_IV);
  Bytes block(16, 0x33);
  Bytes five = unhex("0102030405");
  Bytes five_filled = unhex("01020304050000000000000000000000");
  EXPECT_FALSE(aes_cbc::Cipher::create(five).is_aes256());
  EXPECT_EQ(aes_cbc::aes_cbc_encrypt(five, iv, block, false),
            aes_cbc::aes_cbc_encrypt(five_filled, iv, block, false));
  // 17 to 31 bytes use only the first 16; 32 or more select AES-256 on the first 32.
  Bytes k31(31, 9);
  EXPECT_EQ(aes_cbc::aes_cbc_encrypt(k31, iv, block, false),
            aes_cbc::aes_cbc_encrypt(Bytes(16, 9), iv, block, false));
  Bytes k40(40, 9);
  EXPECT_TRUE(aes_cbc::Cipher::create(k40).is_aes256());
  EXPECT_EQ(aes_cbc::aes_cbc_encrypt(k40, iv, block, false),
            aes_cbc::aes_cbc_encrypt(Bytes(32, 9), iv, block, false));
  EXPECT_NE(aes_cbc::aes_cbc_encrypt(Bytes(32, 9), iv, block, false),
            aes_cbc::aes_cbc_encrypt(Bytes(16, 9), iv, block, false));
}

}  // namespace
