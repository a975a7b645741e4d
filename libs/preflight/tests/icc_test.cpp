// The sRGB profile: its layout as an ICC reader walks it, and the sampled tone curve.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "folium/preflight/icc.hpp"

namespace {

// Checks the generated sRGB profile byte by byte against the ICC layout: the header, the tag
// table, the fixed-point colour values and the sampled tone curve. Numbers in the format are
// big-endian, so the tests read them through two small helpers. These do no bounds checks, which
// is why the sizes are asserted before fixed offsets are read.
std::uint32_t be32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The casts keep bytes above 0x7F from being sign-extended where char is signed. The bytes 0D 0D
// give 13 * 256 + 13 = 3341.
std::uint16_t be16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) << 8 |
                                    static_cast<unsigned char>(b[at + 1]));
}

TEST(SrgbProfile, HeaderAndTagTableHoldTogether) {
  const std::string profile = folium_preflight::icc::srgb();
  // Two calls must give identical bytes, so nothing that varies between calls, such as a creation
  // time, may enter the profile.
  EXPECT_EQ(profile, folium_preflight::icc::srgb());
  ASSERT_EQ(profile.size(), 2520u);
  EXPECT_EQ(be32(profile, 0), profile.size());
  EXPECT_EQ(be32(profile, 8), 0x02100000u);
  EXPECT_EQ(profile.substr(12, 4), "mntr");
  EXPECT_EQ(profile.substr(16, 4), "RGB ");
  EXPECT_EQ(profile.substr(20, 4), "XYZ ");
  EXPECT_EQ(profile.substr(36, 4), "acsp");
  // The header stores the bare three numbers, so the eight bytes of type signature and padding are
  // cut from the tag form.
  EXPECT_EQ(profile.substr(68, 12), folium_preflight::icc::xyz(0.9642, 1.0, 0.8249).substr(8));
  ASSERT_EQ(be32(profile, 128), 9u);
  const std::vector<std::string> signatures{"desc", "cprt", "wtpt", "rXYZ", "gXYZ",
                                            "bXYZ", "rTRC", "gTRC", "bTRC"};
  for (std::size_t i = 0; i < signatures.size(); ++i) {
    // The tag count takes bytes 128 to 131, and each entry has 12 bytes: signature, offset, size.
    // Nine entries end at 132 + 108 = 240, where the first tag's data starts.
    const std::size_t entry = 132 + 12 * i;
    const std::uint32_t offset = be32(profile, entry + 4);
    const std::uint32_t size = be32(profile, entry + 8);
    SCOPED_TRACE(signatures[i]);
    EXPECT_EQ(profile.substr(entry, 4), signatures[i]);
    EXPECT_EQ(offset % 4, 0u);
    EXPECT_LE(offset + size, profile.size());
  }
  // All three channels point to the same curve, stored once: 460 + 2060 = 2520, the end of the
  // profile.
  for (std::size_t trc : {6, 7, 8}) {
    EXPECT_EQ(be32(profile, 132 + 12 * trc + 4), 460u);
    EXPECT_EQ(be32(profile, 132 + 12 * trc + 8), 2060u);
  }
  EXPECT_EQ(profile.substr(460, 4), "curv");
  EXPECT_EQ(profile.substr(240, 4), "desc");
  // The count includes the closing zero byte: 13 characters plus 1.
  EXPECT_EQ(be32(profile, 248), 14u);
  EXPECT_EQ(profile.substr(252, 14), std::string("sRGB (Folium)\0", 14));
}

// Values are scaled by 65536 and rounded: 0.9642 gives 63189.8, so 63190 or 0xF6D6. The last row
// covers two's complement for -1, clamping to the largest value for 1e12, and zero for NaN.
TEST(SrgbProfile, ColorantsAreWrittenAsFixedNumbers) {
  const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> rows{
      {folium_preflight::icc::xyz(0.9642, 1.0, 0.8249), {0x0000F6D6, 0x00010000, 0x0000D32D}},
      {folium_preflight::icc::xyz(0.4361, 0.2225, 0.0139), {0x00006FA4, 0x000038F6, 0x0000038F}},
      {folium_preflight::icc::xyz(0.3851, 0.7169, 0.0971), {0x00006296, 0x0000B787, 0x000018DC}},
      {folium_preflight::icc::xyz(0.1431, 0.0606, 0.7141), {0x000024A2, 0x00000F83, 0x0000B6CF}},
      {folium_preflight::icc::xyz(-1.0, 1e12, std::nan("")), {0xFFFF0000, 0x7FFFFFFF, 0}},
  };
  for (const auto& [tag, values] : rows) {
    ASSERT_EQ(tag.size(), 20u);
    EXPECT_EQ(tag.substr(0, 8), std::string("XYZ \0\0\0\0", 8));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(be32(tag, 8 + 4 * i), values[i]) << i;
  }
}

TEST(SrgbProfile, ToneCurveFollowsTheSrgbFunction) {
  const std::string curve = folium_preflight::icc::curve();
  ASSERT_EQ(curve.size(), 2060u);
  EXPECT_EQ(be32(curve, 8), 1024u);
  // Entries 41 and 42 lie on either side of the sRGB switch from the linear to the power segment
  // at 0.04045, since 41/1023 is about 0.0401 and 42/1023 about 0.0411.
  const std::vector<std::pair<std::size_t, std::uint16_t>> rows{
      {0, 0},      {1, 5},         {10, 50},       {41, 203},      {42, 208},    {256, 3341},
      {512, 14057}, {1000, 62233}, {1022, 65389}, {1023, 65535}};
  for (const auto& [j, want] : rows) EXPECT_EQ(be16(curve, 12 + 2 * j), want) << j;
  // Offset 10 + 2j is entry j - 1, so the loop starts at 1 and checks that the curve never falls.
  for (std::size_t j = 1; j < 1024; ++j) EXPECT_GE(be16(curve, 12 + 2 * j), be16(curve, 10 + 2 * j));
  EXPECT_EQ(folium_preflight::icc::text().size(), 33u);
  EXPECT_EQ(folium_preflight::icc::desc().size(), 104u);
}

}  // namespace
