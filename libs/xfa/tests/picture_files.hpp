#pragma once
// Small picture files written byte by byte for the picture tests: PNG through zlib (any
// colour type and bit depth, an optional palette and transparency chunk), GIF through
// giflib, and JPEG headers with the markers a reader must walk past.

#include <gif_lib.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace picture_files {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

inline void chunk(Bytes& out, std::string_view type, const Bytes& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

struct Png {
  std::uint32_t width = 1, height = 1;
  std::uint8_t depth = 8;
  std::uint8_t color_type = 0;  // 0 gray, 2 RGB, 3 palette, 4 gray+alpha, 6 RGBA
  Bytes rows;                   // raw scanlines without filter bytes
  Bytes palette;                // PLTE body
  std::optional<Bytes> trns;    // tRNS body
  bool header_only = false;     // no image data: a header claiming any size
};

inline Bytes png(const Png& p) {
  Bytes out{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  put32(ihdr, p.width);
  put32(ihdr, p.height);
  ihdr.insert(ihdr.end(), {p.depth, p.color_type, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  if (!p.palette.empty()) chunk(out, "PLTE", p.palette);
  if (p.trns) chunk(out, "tRNS", *p.trns);
  if (!p.header_only) {
    const std::size_t row_len = p.height ? p.rows.size() / p.height : 0;
    Bytes filtered;
    for (std::uint32_t r = 0; r < p.height; ++r) {
      filtered.push_back(0);
      filtered.insert(filtered.end(), p.rows.begin() + static_cast<long>(r * row_len),
                      p.rows.begin() + static_cast<long>((r + 1) * row_len));
    }
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    Bytes z(size);
    compress(z.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()));
    z.resize(size);
    chunk(out, "IDAT", z);
  }
  chunk(out, "IEND", {});
  return out;
}

inline int gif_write(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// A GIF of one frame: `pixels` index `colors` (RGB triples), `transparent` marks one index.
inline Bytes gif(int width, int height, const std::vector<std::uint8_t>& colors,
                 const Bytes& pixels, int transparent = -1) {
  Bytes out;
  int error = 0;
  GifFileType* g = EGifOpen(&out, gif_write, &error);
  const int count = static_cast<int>(colors.size() / 3);
  int size = 2;
  while (size < count) size *= 2;
  ColorMapObject* map = GifMakeMapObject(size, nullptr);
  for (int i = 0; i < count; ++i) {
    map->Colors[i].Red = colors[static_cast<std::size_t>(i * 3)];
    map->Colors[i].Green = colors[static_cast<std::size_t>(i * 3 + 1)];
    map->Colors[i].Blue = colors[static_cast<std::size_t>(i * 3 + 2)];
  }
  EGifSetGifVersion(g, true);
  EGifPutScreenDesc(g, width, height, 8, 0, map);
  if (transparent >= 0) {
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = transparent;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  }
  EGifPutImageDesc(g, 0, 0, width, height, false, nullptr);
  Bytes line(pixels);
  for (int r = 0; r < height; ++r)
    EGifPutLine(g, line.data() + static_cast<std::size_t>(r * width), width);
  EGifCloseFile(g, &error);
  GifFreeMapObject(map);
  return out;
}

// The start of a JPEG file: an APP0, optionally an Adobe APP14, a table segment, then a
// baseline frame header of the size and components given.
inline Bytes jpeg(std::uint16_t width, std::uint16_t height, std::uint8_t components,
                  bool adobe = false) {
  Bytes out{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  if (adobe) out.insert(out.end(), {0xFF, 0xEE, 0x00, 0x0E, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1});
  out.insert(out.end(), {0xFF, 0xC4, 0x00, 0x04, 0x00, 0x00});  // a (truncated) table segment
  out.insert(out.end(), {0xFF, 0xC0, 0x00, 0x11, 0x08, static_cast<std::uint8_t>(height >> 8),
                         static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width >> 8),
                         static_cast<std::uint8_t>(width), components});
  for (int i = 0; i < components * 3; ++i) out.push_back(0);
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

}  // namespace picture_files
