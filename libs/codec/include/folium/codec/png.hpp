#pragma once
// PNG in memory over libpng: decoding to 8-bit samples within the caller's limits, and
// encoding 8-bit rows.

#include "folium/codec/codec.hpp"

namespace folium_codec {

struct PngResolution {
  std::uint32_t x_per_metre = 0, y_per_metre = 0;
};

// Palettes, low bit depths and transparency chunks expanded and 16-bit samples cut to 8:
// `channels` is 1 grey, 2 grey and alpha, 3 RGB or 4 RGBA, rows tightly packed.
struct PngPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;
  std::vector<std::uint8_t> samples;
  // The pHYs chunk when it gives pixels per metre.
  std::optional<PngResolution> resolution;
  // The iCCP chunk's profile, empty without one.
  std::vector<std::uint8_t> icc;
};

// The sides are read from the header and held to the limits before libpng starts, and the
// sample buffer is taken only once the decoded size is known to fit. `chunk_memory` is what
// libpng may allocate for one chunk (a text's or a profile's inflated body); 0 leaves its
// default.
std::expected<PngPicture, CodecError> decode_png(std::span<const std::uint8_t> bytes,
                                                 const Limits& limits,
                                                 std::size_t chunk_memory = 0);

// Straight RGBA through libpng's simplified reader, which also brings 16-bit and
// gamma-tagged files to sRGB; refused with TooLarge above `max_bytes` of RGBA or with a
// zero side.
std::expected<PngPicture, CodecError> decode_png_rgba(std::span<const std::uint8_t> bytes,
                                                      std::uint64_t max_bytes);

struct PngWriteOptions {
  // zlib's level, 0 to 9.
  int level = 6;
  // Every row filter tried and the best kept, or the Sub filter alone (cheaper).
  bool every_filter = true;
  // An sRGB chunk, for readers that would otherwise guess the colour space.
  bool srgb = false;
};

// `channels` (1 to 4) 8-bit samples a pixel, `samples` holding at least width × height ×
// channels of them; a zero side is Corrupt, in libpng's words.
std::expected<std::vector<std::uint8_t>, CodecError> encode_png(
    std::span<const std::uint8_t> samples, std::uint32_t width, std::uint32_t height, int channels,
    const PngWriteOptions& options);

}  // namespace folium_codec
