// The resampler behind the signature pictures: stb's, kept private to this file.

#include "signature_resize.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

namespace folium_engine::resize {
namespace {

// Wraps a single call into stb behind checks, so that callers get either a packed picture of the
// requested size or nothing. area and triangle take packed samples and go through run, which
// proves the buffer's length before handing on a pointer; triangle_strided goes straight to
// run_strided with a pointer and a row stride. The entry points differ otherwise only in the
// filter they choose.
std::optional<std::vector<std::uint8_t>> run_strided(const std::uint8_t* first,
                                                     std::uint32_t width, std::uint32_t height,
                                                     std::size_t stride, int channels,
                                                     std::uint32_t to_width,
                                                     std::uint32_t to_height, stbir_filter filter) {
  // A quarter of the int range, because stb counts in int and a row has up to four samples a
  // pixel: 536870911 * 4 still fits.
  constexpr auto max_int = static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4);
  if (channels < 1 || channels > 4 || width == 0 || height == 0 || to_width == 0 ||
      to_height == 0 || width > max_int || height > max_int || to_width > max_int ||
      to_height > max_int || stride > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return std::nullopt;
  const auto c = static_cast<std::size_t>(channels);
  std::vector<std::uint8_t> out(std::size_t{to_width} * to_height * c);
  // The index of the alpha sample: 1 for two channels, 3 for four, none for one or three. Naming
  // it lets stb weigh colours by alpha, so the hidden colour of transparent pixels doesn't bleed
  // into the edges.
  const int alpha = channels == 2 || channels == 4 ? channels - 1 : STBIR_ALPHA_CHANNEL_NONE;
  // The output stride of 0 means packed rows, which matches how `out` was sized. The linear colour
  // space averages sample values as they stand, with no gamma conversion. A return of 0 is stb's
  // failure.
  if (!stbir_resize_uint8_generic(first, static_cast<int>(width), static_cast<int>(height),
                                  static_cast<int>(stride), out.data(),
                                  static_cast<int>(to_width), static_cast<int>(to_height), 0,
                                  channels, alpha, 0, STBIR_EDGE_CLAMP, filter,
                                  STBIR_COLORSPACE_LINEAR, nullptr))
    return std::nullopt;
  return out;
}

std::optional<std::vector<std::uint8_t>> run(std::span<const std::uint8_t> samples,
                                             std::uint32_t width, std::uint32_t height,
                                             int channels, std::uint32_t to_width,
                                             std::uint32_t to_height, stbir_filter filter) {
  // The clamp serves only the length calculation. The unclamped count is passed on, so 0 or 5
  // channels are still refused by run_strided.
  const auto c = static_cast<std::size_t>(std::clamp(channels, 1, 4));
  if (samples.size() != std::size_t{width} * height * c) return std::nullopt;
  return run_strided(samples.data(), width, height, std::size_t{width} * c, channels, to_width,
                     to_height, filter);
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

// No length comes with the pointer, so none can be checked: the caller must guarantee `height`
// rows, `stride` bytes apart, with width * channels readable bytes in each.
std::optional<std::vector<std::uint8_t>> triangle_strided(const std::uint8_t* first,
                                                          std::uint32_t width, std::uint32_t height,
                                                          std::size_t stride, int channels,
                                                          std::uint32_t to_width,
                                                          std::uint32_t to_height) {
  return run_strided(first, width, height, stride, channels, to_width, to_height,
                     STBIR_FILTER_TRIANGLE);
}

}  // namespace folium_engine::resize
