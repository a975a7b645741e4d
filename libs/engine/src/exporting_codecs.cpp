// The encoders of exported page images: premultiplied RGBA as straight-alpha PNG, as JPEG
// over white, and as uncompressed TIFF over white through the creation library's writer;
// and grey samples as a PNG of one channel.

#include <algorithm>

#include "folium/codec/png.hpp"
#include "folium/create/images.hpp"
#include "folium/engine/exporting.hpp"
#include "folium/engine/image_codecs.hpp"

namespace folium_engine::exporting {

namespace {

std::expected<void, ExportError> check_size(std::uint32_t width, std::uint32_t height,
                                            std::span<const std::uint8_t> rgba) {
  if (width == 0 || height == 0) return std::unexpected(ExportError::of(ExportErrorKind::EmptyImage));
  if (rgba.size() / 4 / width < height)
    return std::unexpected(ExportError::of(ExportErrorKind::ShortImage));
  return {};
}

// An encoder's own words kept as its reason.
std::expected<std::vector<std::uint8_t>, ExportError> encoded(
    std::expected<std::vector<std::uint8_t>, folium_create::CreateError> bytes) {
  if (!bytes) return std::unexpected(ExportError::encoder(std::move(bytes.error())));
  return std::move(*bytes);
}

// Each pixel laid over white, alpha dropped: c + 255 − a, at most 255.
std::vector<std::uint8_t> over_white(std::uint32_t width, std::uint32_t height,
                                     std::span<const std::uint8_t> rgba) {
  const std::size_t count = std::size_t{width} * height;
  std::vector<std::uint8_t> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    const int white = 255 - p[3];
    for (int c = 0; c < 3; ++c)
      rgb[i * 3 + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::min(255, p[c] + white));
  }
  return rgb;
}

// `channels` samples a pixel, packed rows, written as a PNG in memory with the sRGB chunk a
// viewer would otherwise guess at; the codec's own words kept as the reason.
std::expected<std::vector<std::uint8_t>, ExportError> write_png(
    std::uint32_t width, std::uint32_t height, int channels, std::span<const std::uint8_t> samples,
    const folium_codec::PngWriteOptions& options) {
  auto png = folium_codec::encode_png(samples, width, height, channels, options);
  if (!png) return std::unexpected(ExportError::encoder(std::move(png.error().message)));
  return std::move(*png);
}

}  // namespace

std::expected<std::vector<std::uint8_t>, ExportError> encode_png(
    std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba) {
  if (auto ok = check_size(width, height, rgba); !ok) return std::unexpected(ok.error());
  const std::size_t count = std::size_t{width} * height;
  std::vector<std::uint8_t> straight(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(count * 4));
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = &straight[i * 4];
    const unsigned a = p[3];
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
  }
  return write_png(width, height, 4, straight, {.level = 6, .every_filter = true, .srgb = true});
}

std::expected<std::vector<std::uint8_t>, ExportError> encode_grey_png(
    std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> grey) {
  if (width == 0 || height == 0) return std::unexpected(ExportError::of(ExportErrorKind::EmptyImage));
  if (grey.size() / width < height) return std::unexpected(ExportError::of(ExportErrorKind::ShortImage));
  // A grey picture (a cleaned camera page) is large and plain: the cheaper filter and
  // compression serve it.
  return write_png(width, height, 1, grey.first(std::size_t{width} * height),
                   {.level = 3, .every_filter = false, .srgb = true});
}

std::expected<std::vector<std::uint8_t>, ExportError> encode_jpeg(
    std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
    std::uint8_t quality) {
  if (auto ok = check_size(width, height, rgba); !ok) return std::unexpected(ok.error());
  codecs::Raster raster;
  raster.width = width;
  raster.height = height;
  raster.components = 3;
  raster.samples = over_white(width, height, rgba);
  return encoded(codecs::encode_jpeg(raster, std::clamp<int>(quality, 1, 100), std::nullopt));
}

std::expected<std::vector<std::uint8_t>, ExportError> encode_tiff(
    std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba) {
  if (auto ok = check_size(width, height, rgba); !ok) return std::unexpected(ok.error());
  return encoded(folium_create::tiff_from_rgb(over_white(width, height, rgba), width, height));
}

}  // namespace folium_engine::exporting
