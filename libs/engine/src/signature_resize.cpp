// The resampler behind the signature pictures: stb's, kept private to this file.

#include "signature_resize.hpp"

#include <cstddef>
#include <limits>

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace folium_engine::resize {
namespace {

std::optional<std::vector<std::uint8_t>> run(std::span<const std::uint8_t> samples,
                                             std::uint32_t width, std::uint32_t height,
                                             int channels, std::uint32_t to_width,
                                             std::uint32_t to_height, stbir_filter filter) {
  constexpr auto max_int = static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4);
  if (channels < 1 || channels > 4 || width == 0 || height == 0 || to_width == 0 ||
      to_height == 0 || width > max_int || height > max_int || to_width > max_int ||
      to_height > max_int)
    return std::nullopt;
  const auto c = static_cast<std::size_t>(channels);
  if (samples.size() != std::size_t{width} * height * c) return std::nullopt;
  std::vector<std::uint8_t> out(std::size_t{to_width} * to_height * c);
  const int alpha = channels == 2 || channels == 4 ? channels - 1 : STBIR_ALPHA_CHANNEL_NONE;
  if (!stbir_resize_uint8_generic(samples.data(), static_cast<int>(width),
                                  static_cast<int>(height), 0, out.data(),
                                  static_cast<int>(to_width), static_cast<int>(to_height), 0,
                                  channels, alpha, 0, STBIR_EDGE_CLAMP, filter,
                                  STBIR_COLORSPACE_LINEAR, nullptr))
    return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> area(std::span<const std::uint8_t> samples,
                                              std::uint32_t width, std::uint32_t height,
                                              int channels, std::uint32_t to_width,
                                              std::uint32_t to_height) {
  return run(samples, width, height, channels, to_width, to_height, STBIR_FILTER_BOX);
}

std::optional<std::vector<std::uint8_t>> triangle(std::span<const std::uint8_t> samples,
                                                  std::uint32_t width, std::uint32_t height,
                                                  int channels, std::uint32_t to_width,
                                                  std::uint32_t to_height) {
  return run(samples, width, height, channels, to_width, to_height, STBIR_FILTER_TRIANGLE);
}

}  // namespace folium_engine::resize
