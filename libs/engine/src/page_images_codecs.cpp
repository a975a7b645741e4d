// JPEG, PNG and GIF decoding and JPEG encoding with allocation limits, and a bounded reader
// of the JPEG segments that carry the EXIF orientation, the JFIF density and the size.

#include "folium/engine/image_codecs.hpp"

#include "folium/create/images.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "folium/codec/jpeg.hpp"
#include "folium/codec/png.hpp"

namespace folium_engine::codecs {

using folium_create::CreateError;
using folium_create::CreateErrorKind;
namespace {

// Reads high byte first, as JPEG stores its numbers: 0x01 0x2C gives 300. The caller must know
// that two bytes are there.
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// The orientation tag of a TIFF block (the body of an EXIF segment after "Exif\0\0").
std::optional<int> tiff_orientation(std::span<const std::uint8_t> tiff) {
  // A TIFF header takes eight bytes, with the offset of the first directory in the last four. The
  // test also keeps `tiff.size() - 2` below from wrapping.
  if (tiff.size() < 8) return std::nullopt;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return std::nullopt;
  const auto u16 = [&](std::size_t at) -> std::uint32_t {
    return little ? (tiff[at] | (tiff[at + 1] << 8)) : ((tiff[at] << 8) | tiff[at + 1]);
  };
  // Built from two u16 halves in the block's own byte order. Neither reader checks bounds, so
  // offsets are tested before they are read.
  const auto u32 = [&](std::size_t at) -> std::uint32_t {
    return little ? (u16(at) | (u16(at + 2) << 16)) : ((u16(at) << 16) | u16(at + 2));
  };
  const std::uint32_t ifd = u32(4);
  if (ifd > tiff.size() - 2) return std::nullopt;
  const std::uint32_t count = u16(ifd);
  // The count comes from the file, so the cap bounds the walk whatever it claims.
  for (std::uint32_t i = 0; i < count && i < 512; ++i) {
    // Entries are 12 bytes long after a two-byte count: with the directory at 8, the second entry
    // starts at 8 + 2 + 12 = 22.
    const std::size_t entry = ifd + 2 + static_cast<std::size_t>(i) * 12;
    if (entry + 12 > tiff.size()) return std::nullopt;
    if (u16(entry) != 0x0112) continue;
    if (u16(entry + 2) != 3) return std::nullopt;  // SHORT
    // A SHORT fills the first two bytes of the four-byte value field in either byte order; read as
    // u32, a big-endian 6 would come out as 6 << 16.
    const std::uint32_t value = u16(entry + 8);
    if (value < 1 || value > 8) return std::nullopt;
    return static_cast<int>(value);
  }
  return std::nullopt;
}

}  // namespace

// Walks the segments from the start of the image to the first scan and keeps the first usable
// value of each kind. Damage ends the walk without an error, so whatever was found before it is
// still returned.
JpegInfo read_jpeg_info(std::span<const std::uint8_t> bytes) {
  JpegInfo info;
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return info;
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xFF) break;
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xDA || marker == 0xD9) break;  // start of scan, end of image
    // Extra 0xFF bytes may pad the space before a marker; moving on one byte makes the last of
    // them the marker's prefix.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const std::uint16_t length = be16(&bytes[at + 2]);
    // The length counts its own two bytes, so a smaller value is malformed and would make `length
    // - 2` wrap in the subspan below.
    if (length < 2 || at + 2 + length > bytes.size()) break;
    const auto body = bytes.subspan(at + 4, length - 2);
    if (marker == 0xE0 && !info.density && length >= 14 &&
        std::memcmp(body.data(), "JFIF\0", 5) == 0) {
      const std::uint8_t units = body[7];
      // Only dots per inch (1) and per centimetre (2) are densities; unit 0 gives just a pixel
      // aspect ratio. The length test of 14 leaves 12 body bytes, enough for the last read at 11.
      if (units == 1 || units == 2) info.density = Density{units, be16(&body[8]), be16(&body[10])};
    } else if (marker == 0xE1 && !info.orientation && body.size() >= 6 &&
               std::memcmp(body.data(), "Exif\0\0", 6) == 0) {
      info.orientation = tiff_orientation(body.subspan(6));
    } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
               marker != 0xCC && body.size() >= 5 && !info.size) {
      // Frame headers share their marker range with two table segments and a reserved code, which
      // the condition leaves out. After the precision byte comes the height and then the width,
      // hence the swapped offsets.
      info.size = Size{be16(&body[3]), be16(&body[1])};
    }
    // The marker's two bytes are not part of the length: a segment of length 16 moves the walk on
    // by 18.
    at += 2 + length;
  }
  return info;
}

std::optional<Size> png_size(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t SIG[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The 24 bytes are the signature (8), the chunk length (4), the name IHDR (4) and the two
  // dimensions (4 each). IHDR must be the first chunk, so fixed offsets suffice.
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
  folium_codec::Limits limits;
  limits.max_bytes = limit;
  auto jpeg = folium_codec::decode_jpeg(bytes, folium_codec::JpegSamples::Stored, limits,
                                        static_cast<long>(limit));
  // Exceeding the limit stays a kind of its own, so callers can tell an image that is too big from
  // a broken one.
  if (!jpeg) {
    if (jpeg.error().kind == folium_codec::CodecErrorKind::TooLarge)
      return std::unexpected(CreateError::of(CreateErrorKind::OverLimit));
    return std::unexpected(CreateError::decode(jpeg.error().message));
  }
  return Raster{jpeg->width, jpeg->height, jpeg->components, std::move(jpeg->samples)};
}

std::expected<std::vector<std::uint8_t>, CreateError> encode_jpeg(const Raster& raster, int quality,
                                                                  std::optional<Density> density) {
  // JPEG frame headers hold each dimension in 16 bits, so larger sides cannot be written, and an
  // empty image is refused as well.
  if (raster.width == 0 || raster.height == 0 || raster.width > 65535 || raster.height > 65535)
    return std::unexpected(CreateError::of(CreateErrorKind::JpegSize));
  folium_codec::JpegWriteOptions options;
  options.quality = quality;
  if (density) options.density = folium_codec::JpegDensity{density->units, density->x, density->y};
  auto jpeg = folium_codec::encode_jpeg(raster.samples, raster.width, raster.height, raster.components,
                                        options);
  if (!jpeg) return std::unexpected(CreateError::decode(jpeg.error().message));
  return std::move(*jpeg);
}

std::expected<Raster, CreateError> decode_png(std::span<const std::uint8_t> bytes,
                                              std::size_t limit) {
  auto png = folium_codec::decode_png_rgba(bytes, limit);
  if (!png) {
    // Each branch returns, so the code after the block runs only with decoded pixels.
    switch (png.error().kind) {
      case folium_codec::CodecErrorKind::TooLarge: return std::unexpected(CreateError::of(CreateErrorKind::OverLimit));
      case folium_codec::CodecErrorKind::NoMemory: return std::unexpected(CreateError::of(CreateErrorKind::NoMemory));
      default: return std::unexpected(CreateError::decode(png.error().message));
    }
  }
  return Raster{png->width, png->height, 4, std::move(png->samples)};
}

std::optional<Size> gif_size(std::span<const std::uint8_t> bytes) {
  // Six bytes of signature and seven of screen descriptor come before anything else in a GIF. The
  // sizes in it are low byte first: 0x40 0x01 is 320.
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
  // The decoder already reports a CreateError, so it passes through without being translated as
  // the codec errors are.
  if (!pixels) return std::unexpected(std::move(pixels.error()));
  Raster raster;
  raster.width = pixels->width;
  raster.height = pixels->height;
  raster.components = 4;
  raster.samples = std::move(pixels->rgba);
  return raster;
}

// Turns the stored pixels upright for an EXIF orientation by sending each source pixel to its new
// place. Orientation 6 on a 3 by 2 image gives 2 by 3, and the pixel at (0, 0) lands at (1, 0),
// the top right corner. Values outside 2 to 8 give a plain copy.
Raster orient(const Raster& in, int orientation) {
  // Orientations 5 to 8 involve a quarter turn, so width and height trade places; the byte count
  // stays the same.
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
      // The destination row uses the new width and the source row the old one; mixing them up
      // would shear turned images. The samples must hold width × height × components bytes.
      std::memcpy(&out.samples[(dy * out.width + dx) * c], &in.samples[(y * w + x) * c], c);
    }
  }
  return out;
}

std::vector<std::uint8_t> to_rgba(const Raster& raster) {
  if (raster.components == 4) return raster.samples;
  // Widened before multiplying, since two 32-bit sides can overflow: 65536 × 65536 would give 0.
  const std::size_t pixels = std::size_t{raster.width} * raster.height;
  std::vector<std::uint8_t> out(pixels * 4);
  for (std::size_t i = 0; i < pixels; ++i) {
    // Grey is repeated into red, green and blue. The other branch reads three samples per pixel,
    // and both set full opacity.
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
