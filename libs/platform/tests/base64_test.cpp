#include "folium/platform/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string coded(std::string_view text) {
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  return folium_platform::base64::encode(bytes);
}

// The test vectors of RFC 4648, and every byte value once.
TEST(Base64, EncodesAsTheStandardWrites) {
  const struct {
    std::string_view plain, coded;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) EXPECT_EQ(coded(c.plain), c.coded) << c.plain;
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  const std::string text = folium_platform::base64::encode(all);
  EXPECT_EQ(text.size(), 344u);
  EXPECT_EQ(text.substr(0, 8), "AAECAwQF");
  EXPECT_EQ(text.substr(text.size() - 8), "/P3+/w==");  // as python's base64 writes it
}

// Decoding takes back what encoding writes and refuses what the standard does not write.
TEST(Base64, DecodesOnlyTheStandardForm) {
  const struct {
    std::string_view plain, coded;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
  for (const auto& c : cases)
    EXPECT_EQ(folium_platform::base64::decode(c.coded),
              (std::vector<std::uint8_t>(c.plain.begin(), c.plain.end())))
        << c.coded;
  for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9-", "=Zg="})
    EXPECT_FALSE(folium_platform::base64::decode(bad)) << bad;
}

// With white space left out a text reads as the same bytes, and a fault says what it is and
// where, counting only the characters read; the strict form refuses white space and every
// such fault.
TEST(Base64, SpacedTextReadsAlikeAndAFaultSaysWhere) {
  using folium_platform::base64::Fault;
  using K = Fault::Kind;
  EXPECT_EQ(folium_platform::base64::decode_spaced(" Zm9v\r\nYg==\t\f"),
            (std::vector<std::uint8_t>{'f', 'o', 'o', 'b'}));
  EXPECT_EQ(folium_platform::base64::decode_spaced("\n"), std::vector<std::uint8_t>{});
  const struct {
    std::string_view text;
    Fault fault;
  } faults[] = {
      {"Zm 9-", {K::Symbol, 3, '-', 0}},
      {"Zg=A", {K::Symbol, 2, '=', 0}},
      {"Zm9vY", {K::Length, 0, 0, 5}},
      {"Zg=", {K::Padding, 0, 0, 0}},
      {"Zm9v=", {K::Padding, 0, 0, 0}},
      {"Z h==", {K::LastSymbol, 1, 'h', 0}},
  };
  for (const auto& c : faults) {
    const auto read = folium_platform::base64::decode_spaced(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error(), c.fault) << c.text;
    EXPECT_FALSE(folium_platform::base64::decode(c.text)) << c.text;
  }
  EXPECT_FALSE(folium_platform::base64::decode("Zm9v Yg=="));
}

}  // namespace
