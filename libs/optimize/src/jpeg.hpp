#pragma once
// The JPEG codec of the picture stage, over libjpeg-turbo: decoding within a memory limit
// to 8-bit gray or RGB, and baseline encoding with the standard tables.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace folium_optimize::jpeg {

// The decoder's allocations are held to this.
inline constexpr long MAX_DECODER_MEMORY = 512L << 20;
// Neither side of an encoded JPEG may be longer.
inline constexpr std::uint32_t MAX_SIDE = 65535;

// `data` decoded to `components` (1 or 3) samples a pixel, only when its size is exactly
// width × height; nothing for anything else or a failure.
std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> data, int components,
                                                std::uint32_t width, std::uint32_t height);

// Baseline JPEG with a JFIF header (aspect 1:1), no ICC or EXIF data, gray or YCbCr without
// chroma subsampling, Annex K tables scaled for `quality` (1..100); nothing when a side is
// too long or the encoder fails.
std::optional<std::vector<std::uint8_t>> encode(std::span<const std::uint8_t> samples,
                                                int components, std::uint32_t width,
                                                std::uint32_t height, int quality);

}  // namespace folium_optimize::jpeg
