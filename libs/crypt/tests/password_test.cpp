// Password preparation: PDFDocEncoding bytes for RC4/AES-128, SASLprep for AES-256.
#include <gtest/gtest.h>

#include "folium/crypt/key_derivation.hpp"
#include "folium/crypt/password.hpp"
#include "hex.hpp"

using namespace folium_crypt;
using crypt_test::bytes;
using crypt_test::unhex;

namespace {

TEST(Password, PdfDocBytes) {
  struct Case {
    char32_t c;
    int byte;  // -1: none
  };
  const Case cases[] = {
      {U'A', 0x41},   {0x00, 0x00},   {0x17, 0x17},   {0x18, -1},     {0x1F, -1},
      {0x7F, 0x7F},   {0x80, -1},     {0x9F, -1},     {0xA0, -1},     {0xA1, 0xA1},
      {0xAD, 0xAD},   {0xE9, 0xE9},   {0xFF, 0xFF},   {0x02D8, 0x18}, {0x02DC, 0x1F},
      {0x2022, 0x80}, {0x2044, 0x87}, {0x2122, 0x92}, {0xFB02, 0x94}, {0x0131, 0x9A},
      {0x017E, 0x9E}, {0x20AC, 0xA0}, {0x0100, -1},   {0x4E2D, -1},   {0x1F600, -1},
  };
  for (const Case& c : cases) {
    auto b = pdfdoc_byte(c.c);
    if (c.byte < 0) {
      EXPECT_FALSE(b) << std::hex << static_cast<unsigned>(c.c);
    } else {
      ASSERT_TRUE(b) << std::hex << static_cast<unsigned>(c.c);
      EXPECT_EQ(*b, c.byte) << std::hex << static_cast<unsigned>(c.c);
    }
  }
}

TEST(Password, LegacyBytes) {
  struct Case {
    const char* text;
    const char* hex;
  };
  const Case cases[] = {
      {"secret", "736563726574"},
      {"a\xE2\x82\xAC"
       "b",
       "61a062"},  // euro sign
      {"a\xE4\xB8\xAD"
       "b",
       "6162"},                     // no byte: left out
      {"caf\xC3\xA9", "636166e9"},  // Latin-1 keeps its code
      {"a\xFF"
       "b",
       "6162"},                                 // invalid UTF-8
      {"\xE2\x80\x9Cq\xE2\x80\x9D", "8d718e"},  // curly quotes
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(crypt_test::hex(legacy_password(c.text)), c.hex) << c.text;
  EXPECT_EQ(legacy_password(std::string(40, 'z')), Bytes(32, 'z'));
  // The limit counts bytes kept, so dropped characters do not use it up.
  std::string mixed;
  for (int i = 0; i < 40; ++i)
    mixed +=
        "\xE4\xB8\xAD"
        "q";
  EXPECT_EQ(legacy_password(mixed), Bytes(32, 'q'));
}

TEST(Password, SaslPrep) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"ASCII", "IX", "IX"},
      {"compatibility character", "\xE2\x85\xA8", "IX"},
      {"soft hyphen maps to nothing", "I\xC2\xADX", "IX"},
      {"no-break space maps to space",
       "a\xC2\xA0"
       "b",
       "a b"},
      {"ligature", "\xEF\xAC\x81", "fi"},
      {"combining sequence composes", "e\xCC\x81", "\xC3\xA9"},
      {"control character is prohibited: raw bytes",
       "a\x07"
       "b",
       "a\x07"
       "b"},
      {"mixed bidi is refused: raw bytes",
       "\xD8\xA7"
       "a",
       "\xD8\xA7"
       "a"},
      {"invalid UTF-8: raw bytes", "a\xFF", "a\xFF"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sasl_password(c.text), bytes(c.expected)) << c.name;
  EXPECT_EQ(sasl_password(std::string(200, 'a')), Bytes(127, 'a'));
  EXPECT_EQ(sasl_password(std::string(200, '\x07')), Bytes(127, 7));
  EXPECT_EQ(sasl_password(std::string(3 << 20, 'b')), Bytes(127, 'b'));
}

TEST(Password, EffectivePasswordsTellWhichPasswordsAreTheSame) {
  Bytes padding(PASSWORD_PADDING, PASSWORD_PADDING + 32);
  EXPECT_EQ(effective_password(Algorithm::Rc4_40, ""), padding);
  Bytes ab(padding.begin(), padding.begin() + 30);
  ab.insert(ab.begin(), {'a', 'b'});
  EXPECT_EQ(effective_password(Algorithm::Rc4_128, "ab"), ab);
  // A character without a PDFDocEncoding byte does not make a different RC4 password.
  EXPECT_EQ(effective_password(Algorithm::Aes128,
                               "a\xE4\xB8\xAD"
                               "b"),
            ab);
  EXPECT_EQ(effective_password(Algorithm::Rc4_40, std::string(33, 'x')), Bytes(32, 'x'));
  EXPECT_EQ(effective_password(Algorithm::Aes256, "\xE2\x85\xA8"), bytes("IX"));
  EXPECT_EQ(effective_password(Algorithm::Aes256, ""), Bytes());
  EXPECT_NE(effective_password(Algorithm::Aes256, "ab"), effective_password(Algorithm::Aes256,
                                                                            "a\xE4\xB8\xAD"
                                                                            "b"));
}

}  // namespace
