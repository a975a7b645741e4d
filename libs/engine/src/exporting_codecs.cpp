// The encoders of exported page images: premultiplied RGBA as straight-alpha PNG, as JPEG
// over white, and as uncompressed TIFF over white through the system's libtiff, loaded the
// first time a TIFF file is written.

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "folium/engine/exporting.hpp"
#include "folium/platform/loaded_library.hpp"
#include "page_images_codecs.hpp"

namespace folium_engine::exporting {

namespace {

std::expected<void, std::string> check_size(std::uint32_t width, std::uint32_t height,
                                            std::span<const std::uint8_t> rgba) {
  if (width == 0 || height == 0) return std::unexpected(std::string("the image is empty"));
  if (rgba.size() / 4 / width < height)
    return std::unexpected(std::string("the image has fewer pixels than its size"));
  return {};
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

// ---- TIFF ----

struct Tiff {
  decltype(&::TIFFOpenOptionsAlloc) open_options_alloc;
  decltype(&::TIFFOpenOptionsFree) open_options_free;
  decltype(&::TIFFOpenOptionsSetErrorHandlerExtR) set_error_handler;
  decltype(&::TIFFOpenOptionsSetWarningHandlerExtR) set_warning_handler;
  decltype(&::TIFFClientOpenExt) client_open;
  decltype(&::TIFFClose) close;
  decltype(&::TIFFSetField) set_field;
  decltype(&::TIFFWriteScanline) write_scanline;
};

std::optional<Tiff> load_tiff() {
  using folium_platform::loaded_library::take;
  // The soname of the libtiff the program is built against.
  void* handle = folium_platform::loaded_library::open("libtiff.so.6");
  if (handle == nullptr) return std::nullopt;
  Tiff lib{};
  const bool all = take(handle, "TIFFOpenOptionsAlloc", lib.open_options_alloc) &&
                   take(handle, "TIFFOpenOptionsFree", lib.open_options_free) &&
                   take(handle, "TIFFOpenOptionsSetErrorHandlerExtR", lib.set_error_handler) &&
                   take(handle, "TIFFOpenOptionsSetWarningHandlerExtR", lib.set_warning_handler) &&
                   take(handle, "TIFFClientOpenExt", lib.client_open) &&
                   take(handle, "TIFFClose", lib.close) &&
                   take(handle, "TIFFSetField", lib.set_field) &&
                   take(handle, "TIFFWriteScanline", lib.write_scanline);
  if (!all) return std::nullopt;
  return lib;
}

// The file being written, in memory.
struct TiffSink {
  std::vector<std::uint8_t> bytes;
  toff_t at = 0;
  std::string error;
};

tmsize_t tiff_read(thandle_t h, void* out, tmsize_t n) {
  auto* s = static_cast<TiffSink*>(h);
  if (n <= 0 || s->at >= s->bytes.size()) return 0;
  const auto count = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), s->bytes.size() - s->at);
  std::memcpy(out, s->bytes.data() + s->at, count);
  s->at += count;
  return static_cast<tmsize_t>(count);
}
tmsize_t tiff_write(thandle_t h, void* data, tmsize_t n) {
  auto* s = static_cast<TiffSink*>(h);
  if (n <= 0) return 0;
  const auto count = static_cast<std::uint64_t>(n);
  if (s->at > std::numeric_limits<std::size_t>::max() - count) return 0;
  if (s->at + count > s->bytes.size()) s->bytes.resize(static_cast<std::size_t>(s->at + count));
  std::memcpy(s->bytes.data() + s->at, data, count);
  s->at += count;
  return n;
}
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TiffSink*>(h);
  const toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->bytes.size() : 0;
  if (off > std::numeric_limits<toff_t>::max() - base) return static_cast<toff_t>(-1);
  s->at = base + off;
  return s->at;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffSink*>(h)->bytes.size(); }
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}
int tiff_error(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* s = static_cast<TiffSink*>(user);
  if (s->error.empty()) {
    char buf[512];
    std::vsnprintf(buf, sizeof buf, format, args);
    s->error = buf;
  }
  return 1;
}
int tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_png(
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
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, straight.data(), 0, nullptr))
    return std::unexpected(std::string(image.message));
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, straight.data(), 0, nullptr))
    return std::unexpected(std::string(image.message));
  out.resize(size);
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg(
    std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
    std::uint8_t quality) {
  if (auto ok = check_size(width, height, rgba); !ok) return std::unexpected(ok.error());
  codecs::Raster raster;
  raster.width = width;
  raster.height = height;
  raster.components = 3;
  raster.samples = over_white(width, height, rgba);
  return codecs::encode_jpeg(raster, std::clamp<int>(quality, 1, 100), std::nullopt);
}

std::expected<std::vector<std::uint8_t>, std::string> encode_tiff(
    std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba) {
  if (auto ok = check_size(width, height, rgba); !ok) return std::unexpected(ok.error());
  const Tiff* lib = folium_platform::loaded_library::once<load_tiff>();
  if (lib == nullptr) return std::unexpected(std::string("TIFF files cannot be written here"));
  std::vector<std::uint8_t> rgb = over_white(width, height, rgba);
  TiffSink sink;
  std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(
      lib->open_options_alloc(), lib->open_options_free);
  if (!options) return std::unexpected(std::string("not enough memory for this image"));
  lib->set_error_handler(options.get(), tiff_error, &sink);
  lib->set_warning_handler(options.get(), tiff_warning, &sink);
  // "l": little-endian byte order.
  TIFF* tiff = lib->client_open("page", "wl", &sink, tiff_read, tiff_write, tiff_seek, tiff_close,
                                tiff_size, tiff_map, tiff_unmap, options.get());
  const auto failed = [&](const char* fallback) {
    return std::unexpected(sink.error.empty() ? std::string(fallback) : sink.error);
  };
  if (tiff == nullptr) return failed("the TIFF file could not be started");
  bool ok = lib->set_field(tiff, TIFFTAG_IMAGEWIDTH, width) == 1 &&
            lib->set_field(tiff, TIFFTAG_IMAGELENGTH, height) == 1 &&
            lib->set_field(tiff, TIFFTAG_BITSPERSAMPLE, 8) == 1 &&
            lib->set_field(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) == 1 &&
            lib->set_field(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1 &&
            lib->set_field(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
            lib->set_field(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == 1 &&
            lib->set_field(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1 &&
            // The file does not record the export resolution.
            lib->set_field(tiff, TIFFTAG_XRESOLUTION, 1.0) == 1 &&
            lib->set_field(tiff, TIFFTAG_YRESOLUTION, 1.0) == 1 &&
            lib->set_field(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE) == 1;
  const std::size_t stride = std::size_t{width} * 3;
  for (std::uint32_t row = 0; ok && row < height; ++row)
    ok = lib->write_scanline(tiff, rgb.data() + row * stride, row, 0) == 1;
  lib->close(tiff);  // writes the directory
  if (!ok || !sink.error.empty()) return failed("the TIFF file could not be written");
  return std::move(sink.bytes);
}

}  // namespace folium_engine::exporting
