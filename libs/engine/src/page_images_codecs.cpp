// JPEG, PNG and GIF decoding and JPEG encoding with allocation limits, and a bounded reader
// of the JPEG segments that carry the EXIF orientation, the JFIF density and the size.

#include "folium/engine/image_codecs.hpp"

#include "folium/create/images.hpp"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "jpeg_jump.hpp"

namespace folium_engine::codecs {

using folium_create::CreateError;
using folium_create::CreateErrorKind;
namespace {

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// The orientation tag of a TIFF block (the body of an EXIF segment after "Exif\0\0").
std::optional<int> tiff_orientation(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < 8) return std::nullopt;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return std::nullopt;
  const auto u16 = [&](std::size_t at) -> std::uint32_t {
    return little ? (tiff[at] | (tiff[at + 1] << 8)) : ((tiff[at] << 8) | tiff[at + 1]);
  };
  const auto u32 = [&](std::size_t at) -> std::uint32_t {
    return little ? (u16(at) | (u16(at + 2) << 16)) : ((u16(at) << 16) | u16(at + 2));
  };
  const std::uint32_t ifd = u32(4);
  if (ifd > tiff.size() - 2) return std::nullopt;
  const std::uint32_t count = u16(ifd);
  for (std::uint32_t i = 0; i < count && i < 512; ++i) {
    const std::size_t entry = ifd + 2 + static_cast<std::size_t>(i) * 12;
    if (entry + 12 > tiff.size()) return std::nullopt;
    if (u16(entry) != 0x0112) continue;
    if (u16(entry + 2) != 3) return std::nullopt;  // SHORT
    const std::uint32_t value = u16(entry + 8);
    if (value < 1 || value > 8) return std::nullopt;
    return static_cast<int>(value);
  }
  return std::nullopt;
}

}  // namespace

JpegInfo read_jpeg_info(std::span<const std::uint8_t> bytes) {
  JpegInfo info;
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return info;
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xFF) break;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xDA || marker == 0xD9) break;  // start of scan, end of image
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const std::uint16_t length = be16(&bytes[at + 2]);
    if (length < 2 || at + 2 + length > bytes.size()) break;
    const auto body = bytes.subspan(at + 4, length - 2);
    if (marker == 0xE0 && !info.density && length >= 14 &&
        std::memcmp(body.data(), "JFIF\0", 5) == 0) {
      const std::uint8_t units = body[7];
      if (units == 1 || units == 2) info.density = Density{units, be16(&body[8]), be16(&body[10])};
    } else if (marker == 0xE1 && !info.orientation && body.size() >= 6 &&
               std::memcmp(body.data(), "Exif\0\0", 6) == 0) {
      info.orientation = tiff_orientation(body.subspan(6));
    } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
               marker != 0xCC && body.size() >= 5 && !info.size) {
      info.size = Size{be16(&body[3]), be16(&body[1])};
    }
    at += 2 + length;
  }
  return info;
}

std::optional<Size> png_size(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t SIG[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() < 24 || std::memcmp(bytes.data(), SIG, 8) != 0 ||
      std::memcmp(&bytes[12], "IHDR", 4) != 0)
    return std::nullopt;
  const auto u32 = [&](std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
  };
  return Size{u32(16), u32(20)};
}

std::expected<Raster, CreateError> decode_jpeg(std::span<const std::uint8_t> bytes,
                                               std::size_t limit) {
  jpeg_decompress_struct cinfo{};
  detail::JpegJump err{};
  cinfo.err = detail::reporting_to(err);
  Raster raster;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return std::unexpected(CreateError::decode(err.message));
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = static_cast<long>(limit);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const std::uint64_t size = std::uint64_t{cinfo.output_width} * cinfo.output_height *
                             static_cast<std::uint64_t>(cinfo.output_components);
  if (size > limit) {
    jpeg_destroy_decompress(&cinfo);
    return std::unexpected(CreateError::of(CreateErrorKind::OverLimit));
  }
  raster.width = cinfo.output_width;
  raster.height = cinfo.output_height;
  raster.components = cinfo.output_components;
  raster.samples.resize(static_cast<std::size_t>(size));
  const std::size_t stride =
      std::size_t{raster.width} * static_cast<std::size_t>(raster.components);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = raster.samples.data() + std::size_t{cinfo.output_scanline} * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return raster;
}

std::expected<std::vector<std::uint8_t>, CreateError> encode_jpeg(const Raster& raster, int quality,
                                                                  std::optional<Density> density) {
  if (raster.width == 0 || raster.height == 0 || raster.width > 65535 || raster.height > 65535)
    return std::unexpected(CreateError::of(CreateErrorKind::JpegSize));
  jpeg_compress_struct cinfo{};
  detail::JpegJump err{};
  cinfo.err = detail::reporting_to(err);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return std::unexpected(CreateError::decode(err.message));
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out, &out_size);
  cinfo.image_width = raster.width;
  cinfo.image_height = raster.height;
  cinfo.input_components = raster.components;
  cinfo.in_color_space = raster.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.write_JFIF_header = TRUE;
  if (density) {
    cinfo.density_unit = density->units;
    cinfo.X_density = density->x;
    cinfo.Y_density = density->y;
  }
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride =
      std::size_t{raster.width} * static_cast<std::size_t>(raster.components);
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row =
        const_cast<JSAMPROW>(raster.samples.data() + std::size_t{cinfo.next_scanline} * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<std::uint8_t> result(out, out + out_size);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return result;
}

std::expected<Raster, CreateError> decode_png(std::span<const std::uint8_t> bytes,
                                              std::size_t limit) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return std::unexpected(CreateError::decode(image.message));
  image.format = PNG_FORMAT_RGBA;
  const std::uint64_t size = std::uint64_t{image.width} * image.height * 4;
  if (size > limit) {
    png_image_free(&image);
    return std::unexpected(CreateError::of(CreateErrorKind::OverLimit));
  }
  Raster raster;
  raster.width = image.width;
  raster.height = image.height;
  raster.components = 4;
  raster.samples.resize(static_cast<std::size_t>(size));
  if (!png_image_finish_read(&image, nullptr, raster.samples.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    return std::unexpected(CreateError::decode(message));
  }
  return raster;
}

std::optional<Size> gif_size(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 13 ||
      (std::memcmp(bytes.data(), "GIF87a", 6) != 0 && std::memcmp(bytes.data(), "GIF89a", 6) != 0))
    return std::nullopt;
  return Size{static_cast<std::uint32_t>(bytes[6] | (bytes[7] << 8)),
              static_cast<std::uint32_t>(bytes[8] | (bytes[9] << 8))};
}

std::expected<Raster, CreateError> decode_gif(std::span<const std::uint8_t> bytes,
                                              std::size_t limit) {
  auto pixels = folium_create::decode_gif(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), limit);
  if (!pixels) return std::unexpected(std::move(pixels.error()));
  Raster raster;
  raster.width = pixels->width;
  raster.height = pixels->height;
  raster.components = 4;
  raster.samples = std::move(pixels->rgba);
  return raster;
}

Raster orient(const Raster& in, int orientation) {
  const bool swap = orientation >= 5 && orientation <= 8;
  Raster out;
  out.components = in.components;
  out.width = swap ? in.height : in.width;
  out.height = swap ? in.width : in.height;
  out.samples.resize(in.samples.size());
  const std::size_t c = static_cast<std::size_t>(in.components);
  const std::size_t w = in.width, h = in.height;
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      std::size_t dx = x, dy = y;
      switch (orientation) {
        case 2:
          dx = w - 1 - x;
          break;
        case 3:
          dx = w - 1 - x;
          dy = h - 1 - y;
          break;
        case 4:
          dy = h - 1 - y;
          break;
        case 5:
          dx = y;
          dy = x;
          break;
        case 6:
          dx = h - 1 - y;
          dy = x;
          break;
        case 7:
          dx = h - 1 - y;
          dy = w - 1 - x;
          break;
        case 8:
          dx = y;
          dy = w - 1 - x;
          break;
        default:
          break;
      }
      std::memcpy(&out.samples[(dy * out.width + dx) * c], &in.samples[(y * w + x) * c], c);
    }
  }
  return out;
}

std::vector<std::uint8_t> to_rgba(const Raster& raster) {
  if (raster.components == 4) return raster.samples;
  const std::size_t pixels = std::size_t{raster.width} * raster.height;
  std::vector<std::uint8_t> out(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    if (raster.components == 1) {
      out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = raster.samples[i];
    } else {
      out[i * 4] = raster.samples[i * 3];
      out[i * 4 + 1] = raster.samples[i * 3 + 1];
      out[i * 4 + 2] = raster.samples[i * 3 + 2];
    }
    out[i * 4 + 3] = 255;
  }
  return out;
}

}  // namespace folium_engine::codecs
