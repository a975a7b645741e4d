// PNG decoding and encoding: round trips over every sample shape, the caller's limits
// applied to the header before the samples are taken, the chunks a caller reads, and
// hostile data refused with an error.

#include "folium/codec/png.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace folium_codec {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes sample patterns with encode_png or assembles PNG files by hand, then checks what
// decode_png and decode_png_rgba make of them. png_samples is deterministic, so a test recomputes
// the expected samples instead of storing them. put32 and chunk build the pieces of a file;
// spliced, header_only and interlaced combine them into files the encoder is not asked for, such
// as one with extra chunks or one without image data. The tests then look at the samples, at the
// metadata or at the kind of error.
Bytes png_samples(std::uint32_t w, std::uint32_t h, int channels) {
  Bytes s(std::size_t{w} * h * static_cast<std::size_t>(channels));
  // The i / 7 term keeps the pattern from repeating after 256 bytes: sample 0 is 0, while sample
  // 256 is 9472 + 36, which wraps to 36. A row or pixel out of place therefore tends to show.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
  return s;
}

Bytes encoded(std::uint32_t w, std::uint32_t h, int channels, PngWriteOptions options = {}) {
  auto png = folium_codec::encode_png(png_samples(w, h, channels), w, h, channels, options);
  EXPECT_TRUE(png.has_value());
  // A failed encoding is recorded above and gives an empty file, so the calling test runs on and
  // fails at its decoding.
  return png.value_or(Bytes{});
}

void put32(Bytes& out, std::uint32_t v) {
  // Most significant byte first, as PNG stores its integers: 3780 becomes 00 00 0E C4.
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

// One chunk with its length and checksum.
Bytes chunk(const char* type, const Bytes& data) {
  Bytes out;
  put32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The length counts the data alone, but the checksum covers type and data: it starts past the 4
  // length bytes and runs 4 bytes longer than the data. A chunk without data, like IEND, still has
  // its type summed.
  put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + 4, static_cast<uInt>(data.size() + 4))));
  return out;
}

// `png` with `extra` after its header chunk (signature 8 bytes, IHDR 25).
Bytes spliced(Bytes png, const Bytes& extra) {
  // Right after IHDR is a valid place for the chunks used here; pHYs and iCCP have to come before
  // the image data.
  png.insert(png.begin() + 33, extra.begin(), extra.end());
  return png;
}

// A file that stops at the start of its image data: a decoder that reads on would find the
// data ending, so only a check of the header's size gives TooLarge.
Bytes header_only(std::uint32_t w, std::uint32_t h, std::uint8_t colour_type = 6) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  put32(ihdr, w);
  put32(ihdr, h);
  // Bit depth 8, the colour type, then compression, filter and interlace methods, all 0.
  ihdr.insert(ihdr.end(), {8, colour_type, 0, 0, 0});
  const Bytes c = chunk("IHDR", ihdr);
  png.insert(png.end(), c.begin(), c.end());
  // The data chunk claims 1000 bytes and none follow.
  put32(png, 1000);
  png.insert(png.end(), {'I', 'D', 'A', 'T'});
  return png;
}

TEST(PngCodec, RoundTripKeepsEverySample) {
  struct Case { std::uint32_t w, h; int channels; PngWriteOptions options; };
  const Case cases[] = {
      {1, 1, 1, {}},           {7, 5, 2, {}},          {33, 3, 3, {1, false, false}},
      {5, 9, 4, {9, true, true}}, {300, 2, 4, {0, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.channels));
    const Bytes png = encoded(c.w, c.h, c.channels, c.options);
    auto back = folium_codec::decode_png(png, Limits{});
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(back->width, c.w);
    EXPECT_EQ(back->height, c.h);
    EXPECT_EQ(back->channels, c.channels);
    EXPECT_EQ(back->samples, png_samples(c.w, c.h, c.channels));
    // The encoder was given neither a resolution nor a profile, so the decoder must not report
    // one.
    EXPECT_FALSE(back->resolution.has_value());
    EXPECT_TRUE(back->icc.empty());
  }
}

// An interlaced file, which the encoder does not write: the seven passes of each pixel's
// samples, each row behind a filter byte of 0, deflated into one data chunk.
Bytes interlaced(std::uint32_t w, std::uint32_t h, int channels, const Bytes& samples) {
  // Each pass is first column, first row, column step, row step.
  static constexpr std::uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  const auto n = static_cast<std::size_t>(channels);
  Bytes raw;
  for (const auto& [x0, y0, dx, dy] : kPasses) {
    // A pass without columns has no rows in the file either, so not even its filter bytes may be
    // written. A pass without rows needs no such check, as the loop over y does not run.
    if (x0 >= w) continue;
    for (std::uint32_t y = y0; y < h; y += dy) {
      raw.push_back(0);
      for (std::uint32_t x = x0; x < w; x += dx) {
        const auto* px = &samples[(std::size_t{y} * w + x) * n];
        raw.insert(raw.end(), px, px + n);
      }
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  // compressBound gives an upper bound; compress2 sets `size` to the length really used, and the
  // buffer is cut to that before it becomes a chunk.
  Bytes packed(size);
  EXPECT_EQ(compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
  packed.resize(size);
  // Indexed by the channel count: 1 is grey (0), 2 grey with alpha (4), 3 RGB (2), 4 RGBA (6).
  // Entry 0 just fills the place.
  static constexpr std::uint8_t kTypes[5] = {0, 0, 4, 2, 6};
  Bytes png = header_only(w, h);
  png.resize(8);  // the signature
  Bytes ihdr;
  put32(ihdr, w);
  put32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, kTypes[channels], 0, 0, 1});  // Adam7
  for (const Bytes& c : {chunk("IHDR", ihdr), chunk("IDAT", packed), chunk("IEND", {})})
    png.insert(png.end(), c.begin(), c.end());
  return png;
}

TEST(PngCodec, ReadsInterlacedFiles) {
  // Sides that leave some passes empty and others short.
  for (const auto& [w, h, channels] : {std::tuple{11u, 9u, 3}, std::tuple{3u, 2u, 1}, std::tuple{1u, 1u, 4}}) {
    // For 3 × 2, pass 1 holds (0,0), pass 4 (2,0), pass 6 (1,0) and pass 7 the whole second row;
    // passes 2, 3 and 5 are empty. With one channel that makes 6 samples and 4 filter bytes.
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Bytes expected = png_samples(w, h, channels);
    auto got = decode_png(interlaced(w, h, channels, expected), Limits{});
    ASSERT_TRUE(got.has_value()) << got.error().message;
    EXPECT_EQ(got->channels, channels);
    EXPECT_EQ(got->samples, expected);
  }
}

TEST(PngCodec, SrgbOptionWritesTheChunk) {
  const auto has_srgb = [](const Bytes& png) {
    return std::search(png.begin(), png.end(), std::begin("sRGB"), std::end("sRGB") - 1) != png.end();
  };
  // The two files differ in the last option alone, so the chunk's presence depends on it.
  EXPECT_TRUE(has_srgb(encoded(2, 2, 4, {6, true, true})));
  EXPECT_FALSE(has_srgb(encoded(2, 2, 4, {6, true, false})));
}

TEST(PngCodec, RgbaReaderGivesStraightRgba) {
  const Bytes png = encoded(3, 2, 3);
  auto rgba = folium_codec::decode_png_rgba(png, 1 << 20);
  ASSERT_TRUE(rgba.has_value()) << rgba.error().message;
  EXPECT_EQ(rgba->channels, 4);
  const Bytes rgb = png_samples(3, 2, 3);
  ASSERT_EQ(rgba->samples.size(), 24u);
  for (std::size_t p = 0; p < 6; ++p) {
    // Pixel p starts at byte 4p of the RGBA and at 3p of the source; a source without alpha comes
    // out opaque.
    EXPECT_EQ(0, std::memcmp(&rgba->samples[p * 4], &rgb[p * 3], 3));
    EXPECT_EQ(rgba->samples[p * 4 + 3], 255);
  }
  // Its limit is on the RGBA it would make: 24 bytes here.
  EXPECT_EQ(folium_codec::decode_png_rgba(png, 23).error().kind, CodecErrorKind::TooLarge);
  // The limit is inclusive: 6 pixels of 4 bytes fit in exactly 24.
  EXPECT_TRUE(folium_codec::decode_png_rgba(png, 24).has_value());
  // A zero side is an error of the file itself, not one of size.
  EXPECT_EQ(folium_codec::decode_png_rgba(header_only(0, 5), 1 << 20).error().kind, CodecErrorKind::Corrupt);
}

TEST(PngCodec, LimitsRefuseTheHeaderBeforeTheData) {
  struct Case { const char* what; Bytes png; Limits limits; bool refused; };
  // The limits are side, pixels and sample bytes. A side of 0 sets no bound, as the 10 × 10
  // picture accepted under {0, ~0ull, 300} shows. 1025 × 1024 is 1024 pixels more than 1 << 20.
  const Case cases[] = {
      {"side over the limit", header_only(4097, 1), {4096, ~0ull, ~0ull}, true},
      {"height over the limit", header_only(1, 4097), {4096, ~0ull, ~0ull}, true},
      {"a huge claim within libpng's own sides", header_only(60000, 60000), {0, 1 << 20, ~0ull}, true},
      {"pixels over the limit", header_only(1025, 1024), {0, 1 << 20, ~0ull}, true},
      // The byte limit counts the samples after expansion: 10 × 10 RGB is 300 bytes.
      {"samples over the limit", encoded(10, 10, 3), {0, ~0ull, 299}, true},
      {"samples at the limit", encoded(10, 10, 3), {0, ~0ull, 300}, false},
      {"pixels at the limit", encoded(10, 10, 3), {10, 100, ~0ull}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = folium_codec::decode_png(c.png, c.limits);
    if (c.refused) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error().kind, CodecErrorKind::TooLarge) << got.error().message;
    } else {
      EXPECT_TRUE(got.has_value()) << got.error().message;
    }
  }
}

TEST(PngCodec, ChunkMemoryLimitDropsOversizedChunks) {
  const std::size_t limit = 64 * 1024;
  // An ancillary chunk over the limit is dropped with a warning, and so is a short one that
  // would inflate past it; the picture is kept.
  Bytes note = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
  // Growing the vector keeps the keyword and its zero byte and pads with text to 71680 bytes, past
  // the limit of 65536.
  note.resize(70 * 1024, 'a');
  EXPECT_TRUE(folium_codec::decode_png(spliced(encoded(4, 4, 3), chunk("tEXt", note)), Limits{}, limit).has_value());
  Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  // 1 MiB of one letter deflates to a kilobyte or so. The chunk as stored is well within the
  // limit, and it is the inflated text that exceeds it.
  Bytes plain(1 << 20, 'a');
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  Bytes packed(size);
  ASSERT_EQ(compress2(packed.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 9), Z_OK);
  text.insert(text.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
  auto kept = folium_codec::decode_png(spliced(encoded(4, 4, 3), chunk("zTXt", text)), Limits{}, limit);
  ASSERT_TRUE(kept.has_value()) << kept.error().message;
  EXPECT_EQ(kept->samples, png_samples(4, 4, 3));
}

TEST(PngCodec, ReadsResolutionAndProfile) {
  Bytes phys;
  // The two densities differ so that swapped axes would be noticed.
  put32(phys, 3780);
  put32(phys, 7559);
  phys.push_back(1);  // per metre
  // A display profile's header and an empty tag table; libpng drops a profile whose
  // compressed form is very short, so the rest of the header holds varied bytes.
  Bytes icc(200);
  for (std::size_t k = 0; k < icc.size(); ++k) icc[k] = static_cast<std::uint8_t>((k * 131 + 7) % 251);
  // The filler has to be written first, as the fixed fields overwrite parts of it from here on.
  // The profile's first four bytes are its own length, big-endian, so byte 3 must equal
  // icc.size(), here 200; a new size has to change both.
  std::memset(&icc[0], 0, 12);
  icc[3] = 200;
  icc[8] = 2;  // version 2
  std::memset(&icc[64], 0, 4);    // perceptual
  std::memset(&icc[128], 0, 4);   // no tags
  std::memcpy(&icc[12], "mntr", 4);
  // libpng drops a profile whose colour space does not suit the picture, so this one goes with a
  // three-channel file.
  std::memcpy(&icc[16], "RGB ", 4);
  std::memcpy(&icc[20], "XYZ ", 4);
  std::memcpy(&icc[36], "acsp", 4);
  const std::uint8_t d50[12] = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
  std::memcpy(&icc[68], d50, 12);
  uLongf size = compressBound(static_cast<uLong>(icc.size()));
  Bytes packed(size);
  ASSERT_EQ(compress2(packed.data(), &size, icc.data(), static_cast<uLong>(icc.size()), 9), Z_OK);
  // The profile's name "p", its terminating zero and the compression method 0, followed by the
  // deflated profile.
  Bytes iccp = {'p', 0, 0};
  iccp.insert(iccp.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
  Bytes extra = chunk("pHYs", phys);
  const Bytes profile = chunk("iCCP", iccp);
  extra.insert(extra.end(), profile.begin(), profile.end());
  auto got = folium_codec::decode_png(spliced(encoded(2, 2, 3), extra), Limits{});
  ASSERT_TRUE(got.has_value()) << got.error().message;
  ASSERT_TRUE(got->resolution.has_value());
  EXPECT_EQ(got->resolution->x_per_metre, 3780u);
  EXPECT_EQ(got->resolution->y_per_metre, 7559u);
  EXPECT_EQ(got->icc, icc);
  // A resolution without a unit is an aspect ratio, not a resolution.
  phys.back() = 0;
  auto aspect = folium_codec::decode_png(spliced(encoded(2, 2, 3), chunk("pHYs", phys)), Limits{});
  ASSERT_TRUE(aspect.has_value());
  EXPECT_FALSE(aspect->resolution.has_value());
}

TEST(PngCodec, HostileDataIsRefused) {
  const Bytes good = encoded(16, 16, 4);
  Bytes bad_header_crc = good;
  // The header's checksum starts at 29: signature 8, length 4, type 4, data 13.
  bad_header_crc[29] ^= 0xFF;
  Bytes bad_data = good;
  // The end chunk takes the last 12 bytes and the data chunk's checksum the 4 before them, so 20
  // from the end still falls in the data.
  bad_data[good.size() - 20] ^= 0x55;  // inside the image data: its checksum no longer holds
  Bytes zero_width = header_only(0, 4);
  Bytes bad_depth = header_only(4, 4);
  // Bit depth follows the signature (8), length and type (8), width and height (8).
  bad_depth[24] = 7;
  struct Case { const char* what; Bytes png; CodecErrorKind kind; };
  const Case cases[] = {
      {"nothing", {}, CodecErrorKind::Truncated},
      {"the signature alone", Bytes(good.begin(), good.begin() + 8), CodecErrorKind::Truncated},
      {"cut in the header", Bytes(good.begin(), good.begin() + 20), CodecErrorKind::Truncated},
      {"cut in the data", Bytes(good.begin(), good.end() - 30), CodecErrorKind::Truncated},
      {"garbage", Bytes(64, 0xA5), CodecErrorKind::Corrupt},
      {"zero bytes", Bytes(64, 0), CodecErrorKind::Corrupt},
      {"header checksum", bad_header_crc, CodecErrorKind::Corrupt},
      {"image data checksum", bad_data, CodecErrorKind::Corrupt},
      {"zero width", zero_width, CodecErrorKind::Corrupt},
      {"bit depth 7", bad_depth, CodecErrorKind::Corrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These limits lie far above the 16 × 16 picture's 1024 sample bytes, so none of the errors
    // expected here comes from them.
    auto got = folium_codec::decode_png(c.png, {4096, 1 << 20, 1 << 22}, 1 << 20);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, c.kind) << got.error().message;
    if (c.kind == CodecErrorKind::Corrupt) {
      EXPECT_FALSE(got.error().message.empty());
    }
    // The RGBA reader must refuse the same files; its kind of error is not compared.
    EXPECT_FALSE(folium_codec::decode_png_rgba(c.png, 1 << 22).has_value());
  }
}

TEST(PngCodec, EveryPrefixFailsCleanly) {
  const Bytes good = encoded(9, 7, 2);
  // The end chunk is 12 bytes long, so the longest prefix tried lacks the last byte of what
  // precedes it. Prefixes that hold all the image data and lack just the end chunk, or part of it,
  // are left out.
  for (std::size_t n = 0; n + 12 < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(folium_codec::decode_png(cut, Limits{}).has_value()) << n;
    EXPECT_FALSE(folium_codec::decode_png_rgba(cut, 1 << 20).has_value()) << n;
  }
}

TEST(PngCodec, EncoderRefusesWhatItCannotWrite) {
  const Bytes four = png_samples(4, 4, 4);
  struct Case { const char* what; std::size_t size; std::uint32_t w, h; int channels;
                CodecErrorKind kind; };
  // 4 × 4 × 4 is 64 bytes, so each row departs from a valid call in one value. A wrong channel
  // count or buffer size is a Layout error, whereas a zero side is reported as Corrupt even though
  // 64 bytes do not match it either.
  const Case cases[] = {
      {"no channels", 64, 4, 4, 0, CodecErrorKind::Layout},
      {"five channels", 64, 4, 4, 5, CodecErrorKind::Layout},
      {"one byte short", 63, 4, 4, 4, CodecErrorKind::Layout},
      {"zero width", 64, 0, 4, 4, CodecErrorKind::Corrupt},
      {"zero height", 64, 4, 0, 4, CodecErrorKind::Corrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The span's length is the case's size, not the vector's: "one byte short" passes 63 of the 64
    // bytes.
    auto got = folium_codec::encode_png(std::span(four.data(), c.size), c.w, c.h, c.channels, {});
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, c.kind);
    EXPECT_FALSE(got.error().message.empty());
  }
}

}  // namespace
}  // namespace folium_codec
