#pragma once
// Resampling of 8-bit pictures for the signature pictures and photos: area averaging to
// reduce a picture, the triangle filter to scale a photo.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace folium_engine::resize {

// `channels` samples a pixel; with 2 or 4 the last is a straight alpha, which weighs the
// colours. Nothing when a size is 0 or the samples don't match.
std::optional<std::vector<std::uint8_t>> area(std::span<const std::uint8_t> samples,
                                              std::uint32_t width, std::uint32_t height,
                                              int channels, std::uint32_t to_width,
                                              std::uint32_t to_height);
std::optional<std::vector<std::uint8_t>> triangle(std::span<const std::uint8_t> samples,
                                                  std::uint32_t width, std::uint32_t height,
                                                  int channels, std::uint32_t to_width,
                                                  std::uint32_t to_height);

// The same over pixels `stride` bytes a row apart, read in place.
std::optional<std::vector<std::uint8_t>> triangle_strided(const std::uint8_t* first,
                                                          std::uint32_t width, std::uint32_t height,
                                                          std::size_t stride, int channels,
                                                          std::uint32_t to_width,
                                                          std::uint32_t to_height);

}  // namespace folium_engine::resize
