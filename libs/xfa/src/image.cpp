// Picture headers and decoding for laid-out XFA forms. The size limit is applied to the
// header before anything is decoded, and again to what the decoder read, so a file claiming
// a huge size costs no memory; the PNG decoder also runs under its own memory limit.

#include "folium/xfa/image.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "folium/codec/gif.hpp"
#include "folium/codec/png.hpp"
#include "folium/xfa/warning.hpp"

namespace folium_xfa::image {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// 64 MiB, handed to the PNG decoder as its memory limit.
constexpr std::size_t kPngMemory = 67'108'864;
// Bytes for the RGBA canvas. At four bytes a pixel this allows 20 million pixels, so 5000 by 4000
// just fits.
constexpr std::uint64_t kGifAllocation = 80'000'000;

const std::string kTooLarge(kTooLargeWarning);

std::string undecodable(std::string_view why) {
  return warning_text(LayoutWarningKind::ImageUndecodable, {{"reason", std::string(why)}});
}

// The sides are tested first, so the product is formed only for sides within kMaxSide and cannot
// overflow on sizes claimed by a file.
bool too_large(std::uint64_t w, std::uint64_t h) {
  return w > kMaxSide || h > kMaxSide || w * h > kMaxPixels;
}

bool starts(Bytes b, std::string_view s) {
  return b.size() >= s.size() && std::memcmp(b.data(), s.data(), s.size()) == 0;
}
bool is_png(Bytes b) { return b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0; }
bool is_gif(Bytes b) { return starts(b, "GIF87a") || starts(b, "GIF89a"); }

// Reads four bytes, high byte first. The caller must have checked that at + 3 is inside the data.
std::uint32_t be32(Bytes b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Separates interleaved samples into a colour plane and an alpha plane. An RGBA pixel 10, 20, 30,
// 128 adds 10, 20, 30 to the data and 128 to the alpha. The pixels must hold at least h rows of
// row_bytes each.
std::expected<Decoded, std::string> split(const std::vector<std::uint8_t>& pixels,
                                          std::uint32_t w, std::uint32_t h, int colours,
                                          bool has_alpha, std::size_t row_bytes) {
  Decoded d;
  d.width = w;
  d.height = h;
  d.color_space = colours == 1 ? "DeviceGray" : "DeviceRGB";
  const std::size_t per = static_cast<std::size_t>(colours) + (has_alpha ? 1 : 0);
  d.data.reserve(std::size_t{w} * h * colours);
  std::vector<std::uint8_t> alpha;
  if (has_alpha) alpha.reserve(std::size_t{w} * h);
  bool opaque = true;
  for (std::uint32_t r = 0; r < h; ++r) {
    const std::uint8_t* row = pixels.data() + r * row_bytes;
    for (std::uint32_t c = 0; c < w; ++c) {
      const std::uint8_t* px = row + c * per;
      d.data.insert(d.data.end(), px, px + colours);
      if (has_alpha) {
        alpha.push_back(px[colours]);
        opaque = opaque && px[colours] == 255;
      }
    }
  }
  // Alpha that is 255 everywhere changes nothing and is dropped, so a set alpha means that some
  // pixel is not fully opaque.
  if (has_alpha && !opaque) d.alpha = std::move(alpha);
  return d;
}

std::expected<Decoded, std::string> decode_png(Bytes bytes) {
  using Kind = folium_codec::CodecErrorKind;
  auto png = folium_codec::decode_png(bytes, {kMaxSide, kMaxPixels, std::uint64_t{kMaxPixels} * 8}, kPngMemory);
  if (!png) {
    // Size errors share the warning used for the header check, so the user sees the same text
    // whichever check refused the picture. Other kinds are reported as undecodable, with a reason.
    switch (png.error().kind) {
      case Kind::TooLarge: return std::unexpected(kTooLarge);
      case Kind::Truncated: return std::unexpected(undecodable("read past the end of the data"));
      case Kind::NotStarted:
      case Kind::NoMemory: return std::unexpected(undecodable("image too large"));
      default:
        return std::unexpected(
            undecodable(png.error().message.empty() ? "unknown error" : png.error().message));
    }
  }
  // Grey or RGB, each with or without alpha, by the samples a pixel.
  const int colours = png->channels >= 3 ? 3 : 1;
  // Two samples are grey with alpha and four are RGB with alpha; one and three have none.
  const bool alpha = png->channels == 2 || png->channels == 4;
  return split(png->samples, png->width, png->height, colours, alpha,
               std::size_t{png->width} * static_cast<std::size_t>(png->channels));
}

std::string gif_error(const folium_codec::CodecError& error) {
  return undecodable(error.message.empty() ? "unknown error" : error.message);
}

// The first frame painted onto the logical screen as RGBA, outside the frame transparent.
std::expected<Decoded, std::string> decode_gif(Bytes bytes) {
  auto gif = folium_codec::GifReader::open(bytes);
  if (!gif) return std::unexpected(gif_error(gif.error()));
  auto found = gif->first_frame();
  if (!found)
    return std::unexpected(found.error().kind == folium_codec::CodecErrorKind::NoPicture
                               ? undecodable("no image in the file")
                               : gif_error(found.error()));
  const folium_codec::GifFrame& d = *found;
  // Negative offsets and empty frames must be refused here, because the sums below convert these
  // numbers to unsigned.
  if (d.width <= 0 || d.height <= 0 || d.left < 0 || d.top < 0) return std::unexpected(undecodable("bad frame"));
  // The canvas grows to hold a frame that reaches past the logical screen: a screen 100 wide with
  // a frame 20 wide at 90 gives 110. Without this, the row callback would write outside the
  // buffer.
  const std::uint64_t sw = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::max(gif->screen_width(), 0)),
                                                   std::uint64_t(d.left) + d.width);
  const std::uint64_t sh = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::max(gif->screen_height(), 0)),
                                                   std::uint64_t(d.top) + d.height);
  // This comes before the allocation and again limits the size, since the frame may have made the
  // canvas larger than the header said.
  if (sw > kMaxSide || sh > kMaxSide || sw * sh * 4 > kGifAllocation) return std::unexpected(kTooLarge);
  if (too_large(sw, sh)) return std::unexpected(kTooLarge);
  // All zeros means fully transparent, so pixels that the frame does not cover need no further
  // work.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(sw * sh * 4), 0);
  auto read = gif->read_rows(d, [&](int r, std::span<const std::uint8_t> line) {
    for (int c = 0; c < d.width; ++c) {
      const int idx = line[static_cast<std::size_t>(c)];
      std::uint8_t* px = &rgba[((std::size_t(d.top) + r) * sw + std::size_t(d.left) + c) * 4];
      // Both the transparent index and an index beyond the colour table leave the pixel
      // transparent; the second test also keeps the table lookup in range.
      if (idx == d.transparent || idx >= static_cast<int>(d.colours.size())) continue;
      const folium_codec::GifColour& colour = d.colours[static_cast<std::size_t>(idx)];
      px[0] = colour.red;
      px[1] = colour.green;
      px[2] = colour.blue;
      px[3] = 255;
    }
  });
  if (!read) return std::unexpected(gif_error(read.error()));
  // Grey is judged on the painted pixels, not on the colour table. Untouched pixels are 0, 0, 0
  // and so count as grey. One coloured pixel makes the whole picture RGB.
  bool gray = true;
  for (std::size_t i = 0; i < rgba.size() && gray; i += 4)
    gray = rgba[i] == rgba[i + 1] && rgba[i] == rgba[i + 2];
  Decoded out;
  out.width = static_cast<std::uint32_t>(sw);
  out.height = static_cast<std::uint32_t>(sh);
  out.color_space = gray ? "DeviceGray" : "DeviceRGB";
  std::vector<std::uint8_t> alpha;
  alpha.reserve(rgba.size() / 4);
  bool opaque = true;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    out.data.insert(out.data.end(), &rgba[i], &rgba[i] + (gray ? 1 : 3));
    alpha.push_back(rgba[i + 3]);
    opaque = opaque && rgba[i + 3] == 255;
  }
  if (!opaque) out.alpha = std::move(alpha);
  return out;
}

}  // namespace

std::optional<ImageKind> kind(Bytes bytes) {
  if (bytes.size() < 2) return std::nullopt;
  if (bytes[0] == 0xFF && bytes[1] == 0xD8) return ImageKind::Jpeg;
  if (is_png(bytes)) return ImageKind::Png;
  if (is_gif(bytes)) return ImageKind::Gif;
  return std::nullopt;
}

// Reads the claimed size without decoding anything. Nullopt covers an unknown format, a header
// that is too short and a side of 0.
std::optional<std::pair<std::uint32_t, std::uint32_t>> header_size(Bytes bytes) {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    if (auto j = pdf::jpeg_info(bytes)) size = {j->width, j->height};
  } else if (is_png(bytes)) {
    // In a PNG, IHDR has to be the first chunk, with its name at byte 12, the width at 16 and the
    // height at 20, hence the 24 bytes.
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0)
      size = {be32(bytes, 16), be32(bytes, 20)};
  } else if (bytes.size() >= 10 && is_gif(bytes)) {
    // GIF stores its sizes low byte first: 0x40, 0x01 is 320.
    size = {static_cast<std::uint32_t>(bytes[6] | (bytes[7] << 8)),
            static_cast<std::uint32_t>(bytes[8] | (bytes[9] << 8))};
  }
  if (size && (size->first == 0 || size->second == 0)) return std::nullopt;
  return size;
}

std::expected<Decoded, std::string> decode(Bytes bytes) {
  const auto size = header_size(bytes);
  if (!size) return std::unexpected(undecodable("unreadable header"));
  // The size must be tested before either decoder runs, so that a small file with a huge claimed
  // size is refused cheaply.
  if (too_large(size->first, size->second)) return std::unexpected(kTooLarge);
  if (is_png(bytes) && !(bytes[0] == 0xFF && bytes[1] == 0xD8)) return decode_png(bytes);
  if (is_gif(bytes)) return decode_gif(bytes);
  // A JPEG with a readable header ends here as well, since only PNG and GIF are decoded by this
  // function.
  return std::unexpected(undecodable("not a PNG or GIF"));
}

}  // namespace folium_xfa::image

namespace folium_xfa::pdf {

// Walks the JPEG's segments up to the first frame header and returns its size and component count.
// The adobe flag reflects only segments that come before that header.
std::optional<JpegInfo> jpeg_info(std::span<const std::uint8_t> b) {
  if (b.size() < 6 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  std::size_t p = 2;
  bool adobe = false;
  // The fixed number of steps bounds the work on data that is mostly stray bytes, which are passed
  // one at a time.
  for (int pass = 0; pass < 10000; ++pass) {
    if (p >= b.size()) return std::nullopt;
    if (b[p] != 0xFF) {
      p += 1;
    } else {
      if (p + 1 >= b.size()) return std::nullopt;
      const std::uint8_t m = b[p + 1];
      // 0xFF may be repeated as fill before a marker. Moving on by one byte lets the second 0xFF
      // be tried as the marker's start.
      if (m == 0xFF) {
        p += 1;
      } else if (m == 0x01 || (m >= 0xD0 && m <= 0xD9)) {
        // These markers stand alone and have no length field, so reading one would misplace all
        // that follows.
        p += 2;
      } else {
        if (p + 3 >= b.size()) return std::nullopt;
        const std::size_t len = (std::size_t{b[p + 2]} << 8) | b[p + 3];
        if (m == 0xEE && p + 9 <= b.size() && std::memcmp(b.data() + p + 4, "Adobe", 5) == 0)
          adobe = true;
        // The frame headers lie in 0xC0 to 0xCF. The three left out have codes in that range but
        // are not frame headers: 0xC4 holds Huffman tables, 0xC8 is reserved and 0xCC sets
        // arithmetic coding.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
          if (p + 9 >= b.size()) return std::nullopt;
          // Height comes before width, after a precision byte at p + 4. The component count at p +
          // 9 is why that offset was tested.
          const std::uint32_t h = (std::uint32_t{b[p + 5]} << 8) | b[p + 6];
          const std::uint32_t w = (std::uint32_t{b[p + 7]} << 8) | b[p + 8];
          if (w == 0 || h == 0) return std::nullopt;
          return JpegInfo{w, h, b[p + 9], adobe};
        }
        // The length counts its own two bytes but not the marker, so a length of 16 moves on by
        // 18. Taking at least 2 steps over the length field even when it holds 0 or 1.
        p += 2 + std::max<std::size_t>(len, 2);
      }
    }
    if (p + 4 > b.size()) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace folium_xfa::pdf
