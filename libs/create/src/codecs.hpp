#pragma once
// The platform image codecs behind the creation library, each with explicit limits.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/create/create.hpp"
#include "folium/create/images.hpp"

namespace folium_create::codecs {

using Rgba = RgbaPixels;

// The soft-mask dictionary of an image of this size.
Dict smask_dict(std::uint32_t width, std::uint32_t height);

std::expected<Embedded, CreateError> decode_png(std::string_view bytes);
std::expected<std::vector<Embedded>, CreateError> decode_tiff(std::string_view bytes);
// 8-bit RGB rows as an uncompressed TIFF file (`tiff_from_rgb`).
std::expected<std::vector<std::uint8_t>, CreateError> encode_tiff(std::vector<std::uint8_t> rgb,
                                                                  std::uint32_t width,
                                                                  std::uint32_t height);
// A BMP as RGBA; sides above 100,000 pixels and images above 2 GiB are refused before
// anything is allocated.
std::expected<Rgba, CreateError> decode_bmp(std::string_view bytes);

// A JPEG decoded to 8-bit gray (gray true) or RGB samples.
struct Samples {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> data;
};
std::optional<Samples> decode_jpeg(std::string_view bytes, bool gray);

// An 8-bit RGB (channels 3) or RGBA (channels 4) PNG.
std::expected<std::vector<std::uint8_t>, CreateError> encode_png(const std::uint8_t* pixels,
                                                                 std::uint32_t width,
                                                                 std::uint32_t height,
                                                                 int channels);

// An 8-bit gray plane resized with the triangle filter.
std::optional<std::vector<std::uint8_t>> resize_gray(const std::uint8_t* plane, std::uint32_t width,
                                                     std::uint32_t height, std::uint32_t to_width,
                                                     std::uint32_t to_height);

}  // namespace folium_create::codecs
