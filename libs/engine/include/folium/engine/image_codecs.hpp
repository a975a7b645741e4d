#pragma once
// The image codecs the picture services use: JPEG through libjpeg-turbo, PNG through
// libpng, GIF through giflib, each with an allocation limit; and a bounded walk over JPEG
// segments. A codec's refusal is a kind of the creation library's error; the libraries' own
// words are its diagnostic, shown as data.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "folium/create/create.hpp"

namespace folium_engine::codecs {

// Decoded samples: `components` (1 grey, 3 RGB, 4 RGBA) 8-bit values per pixel.
struct Raster {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int components = 3;
  std::vector<std::uint8_t> samples;
};

// The pixel density of a JFIF header: units 1 per inch, 2 per centimetre.
struct Density {
  std::uint8_t units = 1;
  std::uint16_t x = 72;
  std::uint16_t y = 72;
  friend bool operator==(const Density&, const Density&) = default;
};

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// What the segments before the first scan say: EXIF orientation, JFIF density, frame size.
struct JpegInfo {
  std::optional<int> orientation;
  std::optional<Density> density;
  std::optional<Size> size;
};
JpegInfo read_jpeg_info(std::span<const std::uint8_t> bytes);

std::optional<Size> png_size(std::span<const std::uint8_t> bytes);
// The logical screen of a GIF ("GIF87a" or "GIF89a" followed by the screen descriptor).
std::optional<Size> gif_size(std::span<const std::uint8_t> bytes);

std::expected<Raster, folium_create::CreateError> decode_jpeg(std::span<const std::uint8_t> bytes,
                                                             std::size_t limit);
std::expected<Raster, folium_create::CreateError> decode_png(std::span<const std::uint8_t> bytes,
                                                            std::size_t limit);
// The first frame of a GIF on its logical screen, as RGBA: the frame is clipped to the
// screen, and the transparent colour and the screen outside the frame have alpha 0.
std::expected<Raster, folium_create::CreateError> decode_gif(std::span<const std::uint8_t> bytes,
                                                            std::size_t limit);
std::expected<std::vector<std::uint8_t>, folium_create::CreateError> encode_jpeg(
    const Raster& raster, int quality, std::optional<Density> density);

// The raster turned as EXIF orientation `orientation` (2 to 8) asks, to stand upright.
Raster orient(const Raster& raster, int orientation);
// 8-bit RGBA from grey, RGB or RGBA samples.
std::vector<std::uint8_t> to_rgba(const Raster& raster);

}  // namespace folium_engine::codecs
