// The picture stage's JPEG codec over the codec library: the limits and the exact size a
// PDF image's dictionary promises are this stage's.

#include "src/jpeg.hpp"

#include <algorithm>

#include "folium/codec/jpeg.hpp"

namespace folium_optimize::jpeg {

std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> data, int components,
                                                std::uint32_t width, std::uint32_t height) {
  if ((components != 1 && components != 3) || width == 0 || height == 0 || data.empty())
    return std::nullopt;
  // A frame of more pixels than promised is refused before it is decoded; one of as many or
  // fewer, but of another shape, once it is.
  const folium_codec::Limits limits{std::max(width, height), std::uint64_t{width} * height};
  auto decoded = folium_codec::decode_jpeg(
      data, components == 1 ? folium_codec::JpegSamples::Gray : folium_codec::JpegSamples::Rgb, limits,
      MAX_DECODER_MEMORY);
  if (!decoded || decoded->width != width || decoded->height != height) return std::nullopt;
  return std::move(decoded->samples);
}

std::optional<std::vector<std::uint8_t>> encode(std::span<const std::uint8_t> samples,
                                                int components, std::uint32_t width,
                                                std::uint32_t height, int quality) {
  if ((components != 1 && components != 3) || width == 0 || height == 0 || width > MAX_SIDE ||
      height > MAX_SIDE)
    return std::nullopt;
  if (samples.size() < static_cast<std::size_t>(width) * height * static_cast<std::size_t>(components))
    return std::nullopt;
  // An aspect ratio of 1:1 rather than a resolution, and no chroma subsampling.
  auto bytes = folium_codec::encode_jpeg(samples, width, height, components,
                                         {quality, folium_codec::JpegDensity{0, 1, 1}, true});
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace folium_optimize::jpeg
