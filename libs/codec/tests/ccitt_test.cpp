// Fax decoding against libtiff's encoders: every run length of both colours, each coding
// (T.4 one- and two-dimensional, byte-aligned, T.6) and both polarities give back the rows
// written; hostile data is an error, never a crash or an allocation of its claimed size.

#include "folium/codec/ccitt.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/testing/outside_pictures.hpp"

namespace folium_codec {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kWidth = 2700, kHeight = 136;

// Rows with 1 for black: random runs, rows that repeat the one above shifted a little (the
// vertical modes) or without a black run of it (the pass mode); then every make-up length
// (64 to 2624) in both colours, and runs of 1 to 72 pixels starting with either colour.
Bytes bitmap() {
  const std::size_t stride = (kWidth + 7) / 8;
  Bytes rows(stride * kHeight, 0);
  std::vector<int> line(kWidth, 0), above(kWidth, 0);
  std::uint32_t state = 7;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    if (y >= 130) {
      std::fill(line.begin(), line.end(), 0);
      std::uint32_t x = 0;
      int colour = static_cast<int>(y % 2);
      for (std::uint32_t r = 1; r <= 72; ++r, colour ^= 1)
        for (std::uint32_t i = 0; i < r && x < kWidth; ++i, ++x) line[x] = colour;
    } else if (y >= 48) {
      const std::uint32_t run = 64 * ((y - 48) / 2 + 1);
      const int first = static_cast<int>((y - 48) % 2);
      for (std::uint32_t x = 0; x < kWidth; ++x) line[x] = x < run ? first : 1 - first;
    } else if (y % 3 == 1) {
      const int shift = static_cast<int>(y % 7) - 3;
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const long from = static_cast<long>(x) - shift;
        line[x] = from >= 0 && from < static_cast<long>(kWidth) ? above[static_cast<std::size_t>(from)] : 0;
      }
    } else if (y % 3 == 2) {
      line = above;
      for (std::uint32_t x = 100; x < 900; ++x) line[x] = 0;
    } else {
      std::uint32_t x = 0;
      int colour = 0;
      while (x < kWidth) {
        state = state * 1103515245 + 12345;
        const std::uint32_t r = (state >> 16) % 8 == 0 ? (state >> 8) % 2600 : (state >> 8) % 70;
        for (std::uint32_t i = 0; i < r && x < kWidth; ++i, ++x) line[x] = colour;
        colour ^= 1;
      }
    }
    for (std::uint32_t x = 0; x < kWidth; ++x)
      if (line[x]) rows[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    above = line;
  }
  return rows;
}

Bytes encoded(const Bytes& rows, folium_testing::FaxCoding coding) {
  return folium_testing::fax_coded(rows, kWidth, kHeight, coding);
}

Bytes inverted(Bytes rows) {
  for (auto& b : rows) b = static_cast<std::uint8_t>(~b);
  // The pad bits of each row stay as the decoder writes them: compared below without them.
  return rows;
}

// Equal in every pixel of the picture, pad bits left out.
::testing::AssertionResult same_pixels(const Bytes& a, const Bytes& b) {
  const std::size_t stride = (kWidth + 7) / 8;
  if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " vs " << b.size();
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
      if ((a[y * stride + x / 8] & bit) != (b[y * stride + x / 8] & bit))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    }
  return ::testing::AssertionSuccess();
}

TEST(CcittCodec, EveryCodingGivesBackTheRowsWritten) {
  const Bytes rows = bitmap();
  struct Case {
    const char* what;
    folium_testing::FaxCoding coding;
    CcittParams params;
  } cases[] = {
      {"T.6", folium_testing::FaxCoding::T6, {.k = -1}},
      {"T.4 one-dimensional", folium_testing::FaxCoding::T4, {.k = 0, .end_of_line = true}},
      {"T.4 two-dimensional", folium_testing::FaxCoding::T4TwoD, {.k = 4, .end_of_line = true}},
      {"T.4 byte-aligned", folium_testing::FaxCoding::T4Aligned,
       {.k = 0, .end_of_line = true, .byte_align = true}},
      {"T.4 two-dimensional byte-aligned", folium_testing::FaxCoding::T4TwoDAligned,
       {.k = 2, .end_of_line = true, .byte_align = true}},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes data = encoded(rows, c.coding);
    ASSERT_FALSE(data.empty());
    c.params.columns = kWidth;
    for (bool black_is_1 : {false, true}) {
      SCOPED_TRACE(black_is_1);
      c.params.black_is_1 = black_is_1;
      // The height from the caller, as a stream without /Rows gives it.
      auto got = decode_ccitt(data, c.params, kHeight, Limits{});
      ASSERT_TRUE(got.has_value()) << got.error().message;
      EXPECT_TRUE(same_pixels(*got, black_is_1 ? rows : inverted(rows)));
    }
  }
}

TEST(CcittCodec, HostileDataIsAnErrorAndNeverAClaimedAllocation) {
  const Bytes rows = bitmap();
  const Bytes g4 = encoded(rows, folium_testing::FaxCoding::T6);
  const Bytes g3 = encoded(rows, folium_testing::FaxCoding::T4);
  ASSERT_FALSE(g4.empty());
  Bytes noise(4096);
  std::uint32_t state = 99;
  for (auto& b : noise) {
    state = state * 1103515245 + 12345;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  Limits limits;
  limits.max_pixels = 67108864;
  struct Case {
    const char* what;
    Bytes data;
    CcittParams params;
    std::uint32_t rows;
    CodecErrorKind kind;
  } cases[] = {
      {"T.6 cut in half", Bytes(g4.begin(), g4.begin() + static_cast<long>(g4.size() / 2)),
       {.k = -1, .columns = kWidth}, kHeight, CodecErrorKind::Truncated},
      {"T.4 cut in half", Bytes(g3.begin(), g3.begin() + static_cast<long>(g3.size() / 2)),
       {.k = 0, .end_of_line = true, .columns = kWidth}, kHeight, CodecErrorKind::Truncated},
      {"more rows claimed than written", g4, {.k = -1, .columns = kWidth}, kHeight * 3,
       CodecErrorKind::Truncated},
      {"a huge claimed size", g4, {.k = -1, .columns = 1u << 20, .rows = 1u << 20}, 0,
       CodecErrorKind::TooLarge},
      {"no data", Bytes{}, {.k = -1, .columns = 64}, 64, CodecErrorKind::Truncated},
      {"no size", g4, {.k = -1, .columns = 0}, kHeight, CodecErrorKind::Layout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = decode_ccitt(c.data, c.params, c.rows, limits);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, c.kind) << got.error().message;
  }
  // Noise under every coding ends in an error or a picture of the size asked, nothing else.
  for (int k : {-1, 0, 3}) {
    SCOPED_TRACE(k);
    auto got = decode_ccitt(noise, {.k = k, .columns = 300}, 200, limits);
    if (got) {
      EXPECT_EQ(got->size(), 38u * 200);
    }
  }
}

}  // namespace
}  // namespace folium_codec
