// Picture signatures: bounded decoding (every limit checked before the allocation it
// guards), RGBA normalising, PNG encoding, white-background removal and placement.

#include "folium/engine/signature_image.hpp"

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <utility>

#include "folium/engine/edit.hpp"
#include "folium/engine/image_codecs.hpp"
#include "jpeg_jump.hpp"
#include "signature_resize.hpp"

namespace folium_engine::signature_image {
namespace {

constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

enum class Format { Png, Jpeg, Other };

Format format_of(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), PNG_SIGNATURE, 8) == 0) return Format::Png;
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    return Format::Jpeg;
  return Format::Other;
}

// Whether a width × height picture of `channels` samples fits the decoder's limits.
bool within_decoder(std::uint64_t width, std::uint64_t height, int channels) {
  if (width == 0 || height == 0 || width > MAX_DECODE_SIDE || height > MAX_DECODE_SIDE)
    return false;
  const std::uint64_t pixels = width * height;  // at most 2^26: no overflow
  return pixels <= MAX_DECODED_PIXELS &&
         pixels * static_cast<std::uint64_t>(channels) <= MAX_DECODE_MEMORY;
}

// ---- PNG ----

struct PngFail {
  std::jmp_buf jump;
  char message[256] = {};
  bool limit = false;
};

void png_fail(png_structp png, png_const_charp message) {
  auto* fail = static_cast<PngFail*>(png_get_error_ptr(png));
  std::snprintf(fail->message, sizeof fail->message, "%s", message ? message : "PNG error");
  if (message && (std::strstr(message, "limit") || std::strstr(message, "too large")))
    fail->limit = true;
  std::longjmp(fail->jump, 1);
}
void png_quiet(png_structp, png_const_charp) {}

struct PngInput {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

void png_input(png_structp png, png_bytep out, png_size_t count) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  if (count > in->bytes.size() - in->at) png_error(png, "the PNG data ends early");
  std::memcpy(out, in->bytes.data() + in->at, count);
  in->at += count;
}

// Everything the decoder touches lives outside the frame that calls setjmp, so that a
// jump back skips no destructor.
struct PngState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngFail fail;
  PngInput input;
  Decoded out;
  bool too_large = false;
};

bool png_run(PngState& s) {
  if (setjmp(s.fail.jump)) return false;
  png_set_user_limits(s.png, MAX_DECODE_SIDE, MAX_DECODE_SIDE);
  png_set_chunk_malloc_max(s.png, MAX_DECODE_MEMORY);
  png_set_read_fn(s.png, &s.input, png_input);
  png_read_info(s.png, s.info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(s.png, s.info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  if (!within_decoder(width, height, 4)) {
    s.too_large = true;
    return false;
  }
  png_set_expand(s.png);
  png_set_strip_16(s.png);
  const int passes = png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  const int channels = png_get_channels(s.png, s.info);
  if (channels < 1 || channels > 4 || png_get_rowbytes(s.png, s.info) !=
                                          std::size_t{width} * static_cast<std::size_t>(channels))
    png_error(s.png, "unexpected PNG sample layout");
  s.out.width = width;
  s.out.height = height;
  s.out.channels = channels;
  const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(channels);
  s.out.samples.assign(stride * height, 0);
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y)
      png_read_row(s.png, s.out.samples.data() + stride * y, nullptr);
  return true;
}

std::expected<Decoded, SignatureImageError> decode_png(std::span<const std::uint8_t> bytes) {
  if (auto size = codecs::png_size(bytes);
      size && (size->width > MAX_DECODE_SIDE || size->height > MAX_DECODE_SIDE))
    return std::unexpected(SignatureImageError::too_large());
  PngState s;
  s.input.bytes = bytes;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.fail, png_fail, png_quiet);
  if (!s.png) return std::unexpected(SignatureImageError::of(SignatureImageErrorKind::OutOfMemory));
  s.info = png_create_info_struct(s.png);
  if (!s.info) {
    png_destroy_read_struct(&s.png, nullptr, nullptr);
    return std::unexpected(SignatureImageError::of(SignatureImageErrorKind::OutOfMemory));
  }
  const bool ok = png_run(s);
  png_destroy_read_struct(&s.png, &s.info, nullptr);
  if (s.too_large || s.fail.limit) return std::unexpected(SignatureImageError::too_large());
  if (!ok) return std::unexpected(SignatureImageError::decode(s.fail.message));
  return std::move(s.out);
}

// ---- JPEG ----

struct JpegState {
  jpeg_decompress_struct cinfo{};
  detail::JpegJump fail{};
  Decoded out;
  bool too_large = false;
  bool memory = false;
};

bool jpeg_run(JpegState& s, std::span<const std::uint8_t> bytes) {
  if (setjmp(s.fail.jump)) {
    s.memory = s.fail.mgr.msg_code == JERR_OUT_OF_MEMORY;
    return false;
  }
  jpeg_create_decompress(&s.cinfo);
  s.cinfo.mem->max_memory_to_use = static_cast<long>(MAX_DECODE_MEMORY);
  jpeg_mem_src(&s.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&s.cinfo, TRUE);
  // The frame header's size, before the decoder allocates anything for the pixels.
  const int channels = s.cinfo.num_components == 1 ? 1 : 3;
  if (!within_decoder(s.cinfo.image_width, s.cinfo.image_height, channels)) {
    s.too_large = true;
    return false;
  }
  s.cinfo.out_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&s.cinfo);
  if (s.cinfo.output_components != channels) {
    s.too_large = false;
    std::snprintf(s.fail.message, sizeof s.fail.message, "unexpected JPEG sample layout");
    return false;
  }
  s.out.width = s.cinfo.output_width;
  s.out.height = s.cinfo.output_height;
  s.out.channels = channels;
  const std::size_t stride = std::size_t{s.out.width} * static_cast<std::size_t>(channels);
  s.out.samples.assign(stride * s.out.height, 0);
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    JSAMPROW row = s.out.samples.data() + stride * s.cinfo.output_scanline;
    if (jpeg_read_scanlines(&s.cinfo, &row, 1) != 1) break;
  }
  jpeg_finish_decompress(&s.cinfo);
  return true;
}

std::expected<Decoded, SignatureImageError> decode_jpeg(std::span<const std::uint8_t> bytes) {
  JpegState s;
  s.cinfo.err = detail::reporting_to(s.fail);
  const bool ok = jpeg_run(s, bytes);
  jpeg_destroy_decompress(&s.cinfo);
  if (s.too_large || s.memory) return std::unexpected(SignatureImageError::too_large());
  if (!ok) return std::unexpected(SignatureImageError::decode(s.fail.message));
  if (const auto orientation = codecs::read_jpeg_info(bytes).orientation;
      orientation && *orientation >= 2 && *orientation <= 8) {
    codecs::Raster raster{s.out.width, s.out.height, s.out.channels, std::move(s.out.samples)};
    raster = codecs::orient(raster, *orientation);
    s.out = Decoded{raster.width, raster.height, raster.components, std::move(raster.samples)};
  }
  return std::move(s.out);
}

// ---- PNG encoding ----

struct PngOutput {
  std::vector<std::uint8_t> bytes;
  bool too_long = false;
};

void png_output(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  out->bytes.insert(out->bytes.end(), data, data + count);
}
void png_flush(png_structp) {}

struct PngWriteState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngFail fail;
  PngOutput output;
};

bool png_write_run(PngWriteState& s, std::span<const std::uint8_t> rgba, std::uint32_t width,
                   std::uint32_t height) {
  if (setjmp(s.fail.jump)) return false;
  png_set_write_fn(s.png, &s.output, png_output, png_flush);
  png_set_compression_level(s.png, 1);
  png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_IHDR(s.png, s.info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(s.png, s.info);
  const std::size_t stride = std::size_t{width} * 4;
  for (std::uint32_t y = 0; y < height; ++y)
    png_write_row(s.png, rgba.data() + stride * y);
  png_write_end(s.png, nullptr);
  return true;
}

std::vector<std::uint8_t> rgba_of(const Decoded& d) {
  const std::size_t pixels = std::size_t{d.width} * d.height;
  if (d.channels == 4) return d.samples;
  std::vector<std::uint8_t> out(pixels * 4);
  const auto* in = d.samples.data();
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* px = &out[i * 4];
    switch (d.channels) {
      case 1:
        px[0] = px[1] = px[2] = in[i];
        px[3] = 255;
        break;
      case 2:
        px[0] = px[1] = px[2] = in[i * 2];
        px[3] = in[i * 2 + 1];
        break;
      default:
        std::memcpy(px, &in[i * 3], 3);
        px[3] = 255;
        break;
    }
  }
  return out;
}

std::expected<SignatureImage, SignatureImageError> from_rgba(std::vector<std::uint8_t> rgba,
                                                             std::uint32_t width,
                                                             std::uint32_t height) {
  auto png = encode_rgba_png(rgba, width, height);
  if (!png) return std::unexpected(std::move(png.error()));
  if (png->size() > MAX_PNG_BYTES) return std::unexpected(SignatureImageError::too_large());
  SignatureImage image;
  image.png = folium_cos::bytes::make_buffer(std::move(*png));
  image.rgba = folium_cos::bytes::make_buffer(std::move(rgba));
  image.width = width;
  image.height = height;
  return image;
}

}  // namespace

std::expected<Decoded, SignatureImageError> decode_source(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > MAX_INPUT_BYTES) return std::unexpected(SignatureImageError::too_large());
  std::expected<Decoded, SignatureImageError> decoded =
      std::unexpected(SignatureImageError::unsupported());
  switch (format_of(bytes)) {
    case Format::Png:
      decoded = decode_png(bytes);
      break;
    case Format::Jpeg:
      decoded = decode_jpeg(bytes);
      break;
    case Format::Other:
      return decoded;
  }
  if (!decoded) return decoded;
  const double w = decoded->width, h = decoded->height;
  const double f = std::min(std::sqrt(static_cast<double>(MAX_KEPT_PIXELS) / (w * h)),
                            static_cast<double>(MAX_KEPT_SIDE) / std::max(w, h));
  if (f >= 1) return decoded;
  const double bw = std::max(1.0, std::floor(w * f)), bh = std::max(1.0, std::floor(h * f));
  const double r = std::min(bw / w, bh / h);
  const auto to_w = static_cast<std::uint32_t>(std::max(1.0, std::round(w * r)));
  const auto to_h = static_cast<std::uint32_t>(std::max(1.0, std::round(h * r)));
  auto reduced = resize::area(decoded->samples, decoded->width, decoded->height,
                              decoded->channels, to_w, to_h);
  if (!reduced) return std::unexpected(SignatureImageError::of(SignatureImageErrorKind::NotReduced));
  return Decoded{to_w, to_h, decoded->channels, std::move(*reduced)};
}

std::expected<std::vector<std::uint8_t>, SignatureImageError> encode_rgba_png(
    std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
  using Kind = SignatureImageErrorKind;
  if (width == 0 || height == 0 || rgba.size() != std::size_t{width} * height * 4)
    return std::unexpected(SignatureImageError::of(Kind::SizeMismatch));
  PngWriteState s;
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.fail, png_fail, png_quiet);
  if (!s.png) return std::unexpected(SignatureImageError::of(Kind::OutOfMemory));
  s.info = png_create_info_struct(s.png);
  if (!s.info) {
    png_destroy_write_struct(&s.png, nullptr);
    return std::unexpected(SignatureImageError::of(Kind::OutOfMemory));
  }
  const bool ok = png_write_run(s, rgba, width, height);
  png_destroy_write_struct(&s.png, &s.info);
  if (!ok) return std::unexpected(SignatureImageError::decode(s.fail.message));
  return std::move(s.output.bytes);
}

std::expected<SignatureImage, SignatureImageError> SignatureImage::from_bytes(
    std::span<const std::uint8_t> bytes) {
  auto decoded = decode_source(bytes);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return from_rgba(rgba_of(*decoded), decoded->width, decoded->height);
}

std::expected<SignatureImage, SignatureImageError> SignatureImage::from_pixels(
    std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > MAX_KEPT_SIDE || height > MAX_KEPT_SIDE ||
      std::uint64_t{width} * height > MAX_KEPT_PIXELS)
    return std::unexpected(SignatureImageError::too_large());
  return from_rgba(std::move(rgba), width, height);
}

std::expected<SignatureImage, SignatureImageError> SignatureImage::read(std::FILE* file) {
  if (!file) return std::unexpected(SignatureImageError::read(std::strerror(EBADF)));
  std::vector<std::uint8_t> bytes(MAX_INPUT_BYTES + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) return std::unexpected(SignatureImageError::read(std::strerror(error ? error : EIO)));
  bytes.resize(got);
  return from_bytes(bytes);
}

std::expected<SignatureImage, SignatureImageError> SignatureImage::remove_white_background(
    std::uint8_t white_level, std::uint8_t softness) const {
  if (!rgba || rgba->size() != std::size_t{width} * height * 4)
    return std::unexpected(SignatureImageError::of(SignatureImageErrorKind::NoPixels));
  std::vector<std::uint8_t> px(rgba->begin(), rgba->end());
  const float soft = std::max<float>(softness, 1);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    const std::uint8_t m = std::min({px[i], px[i + 1], px[i + 2]});
    const float k = std::clamp((static_cast<float>(white_level) - static_cast<float>(m)) / soft,
                               0.0f, 1.0f);
    px[i + 3] = static_cast<std::uint8_t>(std::clamp(std::round(px[i + 3] * k), 0.0f, 255.0f));
  }
  auto png = encode_rgba_png(px, width, height);
  if (!png) return std::unexpected(std::move(png.error()));
  return from_bytes(*png);
}

std::optional<std::array<double, 4>> SignatureImage::rect(
    const folium_render::inspect::PageInfo& page, double x, double y, bool initials) const {
  if (!std::isfinite(x) || !std::isfinite(y) || width == 0 || height == 0) return std::nullopt;
  const double bound = initials ? 24 : 32;
  const double s = std::min(150.0 / width, bound / height);
  const double w = width * s, h = height * s;
  if (!std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
  switch (page.rotation) {
    case 90:
      return std::array<double, 4>{x - h / 2, y, x + h / 2, y + w};
    case 180:
      return std::array<double, 4>{x - w, y - h / 2, x, y + h / 2};
    case 270:
      return std::array<double, 4>{x - h / 2, y - w, x + h / 2, y};
    default:
      return std::array<double, 4>{x, y - h / 2, x + w, y + h / 2};
  }
}

std::optional<Edit> SignatureImage::edit(std::size_t page_index,
                                         const folium_render::inspect::PageInfo& page, double x,
                                         double y, bool initials,
                                         const std::string& author) const {
  const auto placed = rect(page, x, y, initials);
  if (!placed) return std::nullopt;
  Edit::AddStamp stamp;
  stamp.page = page_index;
  stamp.rect = *placed;
  stamp.picture = MarkFile{"signature.png", png, 0};
  stamp.name = initials ? "Initials" : "Signature";
  stamp.author = author;
  std::vector<Edit> edits;
  edits.emplace_back(std::move(stamp));
  if (initials) return batch_of("Add initials", std::move(edits));
  return batch_of("Add signature", std::move(edits));
}

}  // namespace folium_engine::signature_image
