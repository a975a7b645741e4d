// JPEG decoding and encoding: round trips within a small error, the sample shapes a caller
// asks for, the frame header held to the limits before decoding, and hostile data refused.

#include "folium/codec/jpeg.hpp"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "folium/testing/outside_pictures.hpp"

namespace folium_codec {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Smooth ramps (20 to 214), which JPEG keeps closely at a high quality.
Bytes ramps(std::uint32_t w, std::uint32_t h, int components) {
  Bytes s;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < components; ++c)
        s.push_back(static_cast<std::uint8_t>(20 + std::min(x * 3 + y * 2 + static_cast<std::uint32_t>(c) * 30, 194u)));
  return s;
}

Bytes jpeg_of(std::uint32_t w, std::uint32_t h, int components, folium_codec::JpegWriteOptions options = {95, {}, true}) {
  auto out = folium_codec::encode_jpeg(ramps(w, h, components), w, h, components, options);
  EXPECT_TRUE(out.has_value());
  return out.value_or(Bytes{});
}

int largest_difference(const Bytes& a, const Bytes& b) {
  int most = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

// Where the frame header's height is (its width follows).
std::size_t frame_size_at(const Bytes& jpeg) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 5;
  ADD_FAILURE() << "no frame header";
  return 0;
}

Bytes with_size(Bytes jpeg, std::uint16_t w, std::uint16_t h) {
  const std::size_t at = frame_size_at(jpeg);
  jpeg[at] = static_cast<std::uint8_t>(h >> 8);
  jpeg[at + 1] = static_cast<std::uint8_t>(h);
  jpeg[at + 2] = static_cast<std::uint8_t>(w >> 8);
  jpeg[at + 3] = static_cast<std::uint8_t>(w);
  return jpeg;
}

TEST(JpegCodec, RoundTripWithinASmallError) {
  struct Case { std::uint32_t w, h; int components; bool full_chroma; };
  const Case cases[] = {{1, 1, 1, false}, {17, 9, 1, false}, {16, 16, 3, true}, {33, 20, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.components));
    const Bytes jpeg = jpeg_of(c.w, c.h, c.components, {95, {}, c.full_chroma});
    auto back = folium_codec::decode_jpeg(jpeg, JpegSamples::Stored, Limits{});
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(back->width, c.w);
    EXPECT_EQ(back->height, c.h);
    EXPECT_EQ(back->components, c.components);
    ASSERT_EQ(back->samples.size(), ramps(c.w, c.h, c.components).size());
    EXPECT_LE(largest_difference(back->samples, ramps(c.w, c.h, c.components)), 12);
  }
}

TEST(JpegCodec, OutputPastTheFirstBlockIsKeptWhole) {
  // Noise at full quality takes a few hundred kilobytes, past the encoder's first block of
  // 64 KiB: every growth of the output must keep what was written before it.
  const std::uint32_t side = 256;
  Bytes noise(std::size_t{side} * side * 3);
  std::uint32_t state = 12345;
  for (auto& v : noise) {
    state = state * 1103515245 + 12345;
    v = static_cast<std::uint8_t>(state >> 24);
  }
  auto jpeg = encode_jpeg(noise, side, side, 3, {100, {}, true});
  ASSERT_TRUE(jpeg.has_value()) << jpeg.error().message;
  EXPECT_GT(jpeg->size(), 4u * 64 * 1024);
  EXPECT_EQ(jpeg->back(), 0xD9);  // the end of image
  auto back = decode_jpeg(*jpeg, JpegSamples::Stored, Limits{});
  ASSERT_TRUE(back.has_value()) << back.error().message;
  ASSERT_EQ(back->samples.size(), noise.size());
  EXPECT_LE(largest_difference(back->samples, noise), 24);
}

TEST(JpegCodec, WritesTheDensityAndQualityAsked) {
  const Bytes jpeg = jpeg_of(8, 8, 3, {90, folium_codec::JpegDensity{1, 300, 150}, false});
  // The JFIF segment follows the start of image: units at 13, then the densities.
  ASSERT_GT(jpeg.size(), 18u);
  EXPECT_EQ(jpeg[13], 1);
  EXPECT_EQ((jpeg[14] << 8) | jpeg[15], 300);
  EXPECT_EQ((jpeg[16] << 8) | jpeg[17], 150);
  const Bytes plain = jpeg_of(8, 8, 3, {90, {}, false});
  EXPECT_EQ(plain[13], 0);
  // A quality out of range is held to 1..100, not refused.
  EXPECT_TRUE(folium_codec::encode_jpeg(ramps(8, 8, 1), 8, 8, 1, {0, {}, false}).has_value());
  EXPECT_TRUE(folium_codec::encode_jpeg(ramps(8, 8, 1), 8, 8, 1, {500, {}, false}).has_value());
}

TEST(JpegCodec, GivesTheSamplesAskedFor) {
  const Bytes gray = jpeg_of(8, 4, 1), rgb = jpeg_of(8, 4, 3);
  struct Case { const char* what; const Bytes* jpeg; JpegSamples samples; int components; };
  const Case cases[] = {
      {"grey stored", &gray, JpegSamples::Stored, 1},   {"grey as RGB", &gray, JpegSamples::Rgb, 3},
      {"RGB as grey", &rgb, JpegSamples::Gray, 1},      {"RGB stored", &rgb, JpegSamples::Stored, 3},
      {"RGB, no CMYK", &rgb, JpegSamples::RgbOrCmyk, 3}, {"grey, no CMYK", &gray, JpegSamples::RgbOrCmyk, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = folium_codec::decode_jpeg(*c.jpeg, c.samples, Limits{});
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(got->components, c.components);
    EXPECT_EQ(got->samples.size(), 32u * static_cast<std::size_t>(c.components));
  }
  // Grey as RGB repeats the grey value in each channel.
  auto spread = folium_codec::decode_jpeg(gray, JpegSamples::Rgb, Limits{});
  auto plain = folium_codec::decode_jpeg(gray, JpegSamples::Gray, Limits{});
  for (std::size_t p = 0; p < 32; ++p)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(spread->samples[p * 3 + static_cast<std::size_t>(c)], plain->samples[p]);
}

Bytes cmyk_jpeg(std::uint32_t w, std::uint32_t h, const Bytes& cmyk) {
  return folium_testing::cmyk_jpeg(cmyk, w, h, false, 95);
}

TEST(JpegCodec, CmykStaysCmykOnlyWhenAsked) {
  const Bytes cmyk = ramps(8, 8, 4);
  const Bytes jpeg = cmyk_jpeg(8, 8, cmyk);
  auto kept = decode_jpeg(jpeg, JpegSamples::RgbOrCmyk, Limits{});
  ASSERT_TRUE(kept.has_value()) << kept.error().message;
  EXPECT_EQ(kept->components, 4);
  EXPECT_LE(largest_difference(kept->samples, cmyk), 12);
  // libjpeg turns no CMYK into RGB or grey: a refusal in its words, not a crash or a guess.
  for (JpegSamples other : {JpegSamples::Stored, JpegSamples::Rgb, JpegSamples::Gray}) {
    auto refused = decode_jpeg(jpeg, other, Limits{});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, CodecErrorKind::Corrupt);
    EXPECT_FALSE(refused.error().message.empty());
  }
}

// A picture written again keeps its fidelity: the decoder gives the quality and the chroma
// sampling a file was written with, and CMYK comes back as it was given.
TEST(JpegCodec, TellsTheQualityAndSamplingItWasWrittenWith) {
  struct Case { int quality; int components; bool full_chroma; };
  const Case cases[] = {{30, 1, false}, {50, 3, false}, {75, 3, true}, {90, 3, false},
                        {95, 1, false}, {100, 3, true}, {85, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.quality) + " " + std::to_string(c.components));
    const Bytes jpeg = jpeg_of(24, 16, c.components, {c.quality, {}, c.full_chroma});
    auto back = decode_jpeg(jpeg, JpegSamples::RgbOrCmyk, Limits{});
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(back->quality, c.quality);
    EXPECT_EQ(back->full_chroma, c.full_chroma || c.components != 3);
    EXPECT_EQ(back->components, c.components == 1 ? 3 : c.components);
    if (c.components == 4) {
      EXPECT_LE(largest_difference(back->samples, ramps(24, 16, 4)), 12);
    }
  }
}

TEST(JpegCodec, LimitsRefuseTheFrameHeaderBeforeDecoding) {
  // The scan data is that of a 16 × 16 picture: a decoder that went on with a claimed
  // 60000 × 60000 would take gigabytes before it found out.
  const Bytes small = jpeg_of(16, 16, 3);
  struct Case { const char* what; Bytes jpeg; Limits limits; long memory;
                JpegSamples samples; bool refused; };
  const Case cases[] = {
      {"a huge claim", with_size(small, 60000, 60000), {65535, 1 << 24, ~0ull}, 0, JpegSamples::Stored, true},
      {"a side over the limit", with_size(small, 16, 5000), {4096, ~0ull, ~0ull}, 0, JpegSamples::Stored, true},
      {"pixels over the limit", small, {65535, 255, ~0ull}, 0, JpegSamples::Stored, true},
      {"bytes over the limit", small, {65535, ~0ull, 16 * 16 * 3 - 1}, 0, JpegSamples::Stored, true},
      // Grey samples take a third of the bytes.
      {"grey within the bytes", small, {65535, ~0ull, 16 * 16}, 0, JpegSamples::Gray, false},
      {"at every limit", small, {16, 256, 16 * 16 * 3}, 1 << 20, JpegSamples::Stored, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = folium_codec::decode_jpeg(c.jpeg, c.samples, c.limits, c.memory);
    if (c.refused) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().kind, CodecErrorKind::TooLarge);
    } else {
      EXPECT_TRUE(got.has_value()) << got.error().message;
    }
  }
}

TEST(JpegCodec, HostileDataIsRefused) {
  const Bytes good = jpeg_of(16, 16, 3);
  const std::size_t frame = frame_size_at(good);
  Bytes bad_marker = good;
  bad_marker[frame - 4] = 0xCF;  // the frame header becomes an unsupported process
  Bytes bad_components = good;
  bad_components[frame + 4] = 0;  // a frame of no components
  Bytes bad_precision = good;
  bad_precision[frame - 1] = 3;
  struct Case { const char* what; Bytes jpeg; };
  const Case cases[] = {
      {"nothing", {}},
      {"start of image alone", {0xFF, 0xD8}},
      {"cut in the header", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(frame))},
      {"garbage", Bytes(64, 0xA5)},
      {"zero bytes", Bytes(64, 0)},
      {"zero width", with_size(good, 0, 16)},
      {"zero height", with_size(good, 16, 0)},
      {"unknown frame marker", bad_marker},
      {"no components", bad_components},
      {"precision 3", bad_precision},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = folium_codec::decode_jpeg(c.jpeg, JpegSamples::Stored, Limits{});
    ASSERT_FALSE(got.has_value());
    EXPECT_NE(got.error().kind, CodecErrorKind::TooLarge);
  }
}

TEST(JpegCodec, EveryPrefixDecodesOrFailsCleanly) {
  // libjpeg ends a scan cut short with grey rows and a warning: a prefix that holds the
  // whole header is a picture of the full size, any other an error.
  const Bytes good = jpeg_of(24, 8, 3);
  for (std::size_t n = 0; n < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    auto got = folium_codec::decode_jpeg(cut, JpegSamples::Stored, Limits{});
    if (got) {
      EXPECT_EQ(got->samples.size(), 24u * 8 * 3) << n;
    }
  }
}

TEST(JpegCodec, EncoderRefusesWhatItCannotWrite) {
  const Bytes samples(3 * 16, 128);
  struct Case { const char* what; std::size_t size; std::uint32_t w, h; int components; };
  const Case cases[] = {
      {"two components", 48, 4, 4, 2}, {"five components", 48, 2, 2, 5}, {"zero width", 48, 0, 4, 3},
      {"side past 65535", 48, 65536, 1, 1}, {"one byte short", 47, 4, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = folium_codec::encode_jpeg(std::span(samples.data(), c.size), c.w, c.h, c.components, {});
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, CodecErrorKind::Layout);
  }
}

}  // namespace
}  // namespace folium_codec
