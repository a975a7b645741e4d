// Picture headers and decoding for laid-out XFA forms. The size limit is applied to the
// header before anything is decoded, and again to what the decoder read, so a file claiming
// a huge size costs no memory; the PNG decoder also runs under its own memory limit.

#include "folium/xfa/image.hpp"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

namespace folium_xfa::image {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t kPngMemory = 67'108'864;
constexpr std::uint64_t kGifAllocation = 80'000'000;

const std::string kTooLarge = "an image has more than 20 million pixels and is left out";

std::string undecodable(std::string_view why) {
  return "an image could not be decoded and is left out: " + std::string(why);
}

bool too_large(std::uint64_t w, std::uint64_t h) {
  return w > kMaxSide || h > kMaxSide || w * h > kMaxPixels;
}

bool starts(Bytes b, std::string_view s) {
  return b.size() >= s.size() && std::memcmp(b.data(), s.data(), s.size()) == 0;
}
bool is_png(Bytes b) { return b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0; }
bool is_gif(Bytes b) { return starts(b, "GIF87a") || starts(b, "GIF89a"); }

std::uint32_t be32(Bytes b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The libpng side keeps only plain values across its long jumps: everything owned lives in
// the caller's frame, which the jump never leaves.
struct PngSource {
  Bytes bytes;
  std::size_t pos = 0;
  char error[200] = {};
};

void png_fail(png_structp png, png_const_charp message) {
  auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(src->error, sizeof src->error, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}
void png_quiet(png_structp, png_const_charp) {}

void png_feed(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->bytes.size() - src->pos) png_error(png, "read past the end of the data");
  std::memcpy(out, src->bytes.data() + src->pos, n);
  src->pos += n;
}

struct PngOut {
  std::vector<std::uint8_t> buffer;
  std::vector<png_bytep> rows;
  std::uint32_t width = 0, height = 0;
  int color_type = 0;
  std::size_t row_bytes = 0;
  enum class Stop { None, TooLarge, NoBuffer } stop = Stop::None;
};

// Returns false when the decoder gave up with its error text in `src`.
bool png_run(png_structp png, png_infop info, PngSource& src, PngOut& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &src, png_feed);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(png, kPngMemory);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  if (too_large(out.width, out.height)) {
    out.stop = PngOut::Stop::TooLarge;
    return true;
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  out.row_bytes = png_get_rowbytes(png, info);
  out.color_type = png_get_color_type(png, info);
  const std::uint64_t need = std::uint64_t{out.row_bytes} * out.height;
  if (out.row_bytes == 0 || need > std::uint64_t{kMaxPixels} * 8) {
    out.stop = PngOut::Stop::NoBuffer;
    return true;
  }
  out.buffer.assign(static_cast<std::size_t>(need), 0);
  out.rows.resize(out.height);
  for (std::uint32_t r = 0; r < out.height; ++r) out.rows[r] = out.buffer.data() + r * out.row_bytes;
  png_read_image(png, out.rows.data());
  return true;
}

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
  if (has_alpha && !opaque) d.alpha = std::move(alpha);
  return d;
}

std::expected<Decoded, std::string> decode_png(Bytes bytes) {
  PngSource src{bytes};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, png_fail, png_quiet);
  if (png == nullptr) return std::unexpected(undecodable("image too large"));
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::unexpected(undecodable("image too large"));
  }
  PngOut out;
  const bool ran = png_run(png, info, src, out);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ran) return std::unexpected(undecodable(src.error));
  switch (out.stop) {
    case PngOut::Stop::TooLarge: return std::unexpected(kTooLarge);
    case PngOut::Stop::NoBuffer: return std::unexpected(undecodable("image too large"));
    case PngOut::Stop::None: break;
  }
  switch (out.color_type) {
    case PNG_COLOR_TYPE_GRAY: return split(out.buffer, out.width, out.height, 1, false, out.row_bytes);
    case PNG_COLOR_TYPE_RGB: return split(out.buffer, out.width, out.height, 3, false, out.row_bytes);
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return split(out.buffer, out.width, out.height, 1, true, out.row_bytes);
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return split(out.buffer, out.width, out.height, 3, true, out.row_bytes);
    default: break;
  }
  return std::unexpected(undecodable("unexpected palette output"));
}

struct GifSource {
  Bytes bytes;
  std::size_t pos = 0;
};

int gif_feed(GifFileType* gif, GifByteType* out, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)),
                                                 src->bytes.size() - src->pos);
  std::memcpy(out, src->bytes.data() + src->pos, take);
  src->pos += take;
  return static_cast<int>(take);
}

struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int err = 0;
    if (gif != nullptr) DGifCloseFile(gif, &err);
  }
};

std::string gif_error(int code) {
  const char* text = GifErrorString(code);
  return undecodable(text != nullptr ? text : "unknown error");
}

// The first frame painted onto the logical screen as RGBA, outside the frame transparent.
std::expected<Decoded, std::string> decode_gif(Bytes bytes) {
  GifSource src{bytes};
  int err = 0;
  GifCloser closer{DGifOpen(&src, gif_feed, &err)};
  GifFileType* gif = closer.gif;
  if (gif == nullptr) return std::unexpected(gif_error(err));
  int transparent = -1;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    if (record == TERMINATE_RECORD_TYPE) return std::unexpected(undecodable("no image in the file"));
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
      if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4 && (ext[1] & 1) != 0)
        transparent = ext[4];
      while (ext != nullptr) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0 || d.Left < 0 || d.Top < 0) return std::unexpected(undecodable("bad frame"));
    const std::uint64_t sw = std::max<std::uint64_t>(gif->SWidth, std::uint64_t(d.Left) + d.Width);
    const std::uint64_t sh = std::max<std::uint64_t>(gif->SHeight, std::uint64_t(d.Top) + d.Height);
    if (sw > kMaxSide || sh > kMaxSide || sw * sh * 4 > kGifAllocation) return std::unexpected(kTooLarge);
    if (too_large(sw, sh)) return std::unexpected(kTooLarge);
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(sw * sh * 4), 0);
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(d.Height));
    if (d.Interlace) {
      for (int start : {0, 4, 2, 1})
        for (int r = start; r < d.Height; r += (start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2))
          order.push_back(r);
    } else {
      for (int r = 0; r < d.Height; ++r) order.push_back(r);
    }
    for (int r : order) {
      if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return std::unexpected(gif_error(gif->Error));
      for (int c = 0; c < d.Width; ++c) {
        const int idx = line[static_cast<std::size_t>(c)];
        std::uint8_t* px = &rgba[((std::size_t(d.Top) + r) * sw + std::size_t(d.Left) + c) * 4];
        if (idx == transparent || map == nullptr || idx >= map->ColorCount) continue;
        px[0] = map->Colors[idx].Red;
        px[1] = map->Colors[idx].Green;
        px[2] = map->Colors[idx].Blue;
        px[3] = 255;
      }
    }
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
}

}  // namespace

std::optional<ImageKind> kind(Bytes bytes) {
  if (bytes.size() < 2) return std::nullopt;
  if (bytes[0] == 0xFF && bytes[1] == 0xD8) return ImageKind::Jpeg;
  if (is_png(bytes)) return ImageKind::Png;
  if (is_gif(bytes)) return ImageKind::Gif;
  return std::nullopt;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> header_size(Bytes bytes) {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    if (auto j = pdf::jpeg_info(bytes)) size = {j->width, j->height};
  } else if (is_png(bytes)) {
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0)
      size = {be32(bytes, 16), be32(bytes, 20)};
  } else if (bytes.size() >= 10 && is_gif(bytes)) {
    size = {static_cast<std::uint32_t>(bytes[6] | (bytes[7] << 8)),
            static_cast<std::uint32_t>(bytes[8] | (bytes[9] << 8))};
  }
  if (size && (size->first == 0 || size->second == 0)) return std::nullopt;
  return size;
}

std::expected<Decoded, std::string> decode(Bytes bytes) {
  const auto size = header_size(bytes);
  if (!size) return std::unexpected(undecodable("unreadable header"));
  if (too_large(size->first, size->second)) return std::unexpected(kTooLarge);
  if (is_png(bytes) && !(bytes[0] == 0xFF && bytes[1] == 0xD8)) return decode_png(bytes);
  if (is_gif(bytes)) return decode_gif(bytes);
  return std::unexpected(undecodable("not a PNG or GIF"));
}

}  // namespace folium_xfa::image

namespace folium_xfa::pdf {

std::optional<JpegInfo> jpeg_info(std::span<const std::uint8_t> b) {
  if (b.size() < 6 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  std::size_t p = 2;
  bool adobe = false;
  for (int pass = 0; pass < 10000; ++pass) {
    if (p >= b.size()) return std::nullopt;
    if (b[p] != 0xFF) {
      p += 1;
    } else {
      if (p + 1 >= b.size()) return std::nullopt;
      const std::uint8_t m = b[p + 1];
      if (m == 0xFF) {
        p += 1;
      } else if (m == 0x01 || (m >= 0xD0 && m <= 0xD9)) {
        p += 2;
      } else {
        if (p + 3 >= b.size()) return std::nullopt;
        const std::size_t len = (std::size_t{b[p + 2]} << 8) | b[p + 3];
        if (m == 0xEE && p + 9 <= b.size() && std::memcmp(b.data() + p + 4, "Adobe", 5) == 0)
          adobe = true;
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
          if (p + 9 >= b.size()) return std::nullopt;
          const std::uint32_t h = (std::uint32_t{b[p + 5]} << 8) | b[p + 6];
          const std::uint32_t w = (std::uint32_t{b[p + 7]} << 8) | b[p + 8];
          if (w == 0 || h == 0) return std::nullopt;
          return JpegInfo{w, h, b[p + 9], adobe};
        }
        p += 2 + std::max<std::size_t>(len, 2);
      }
    }
    if (p + 4 > b.size()) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace folium_xfa::pdf
