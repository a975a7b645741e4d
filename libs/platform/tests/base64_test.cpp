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

}  // namespace
