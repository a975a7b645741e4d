// libpng leaves its calls through longjmp on every error: the frames that call setjmp hold
// nothing with a destructor, and all that a run owns lives in a state object outside them,
// freed the same way whether the run ended or jumped.

#include "folium/codec/png.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace folium_codec {
namespace {

// Turns PNG bytes into tightly packed 8-bit samples and such samples back into PNG bytes, through
// libpng. The row-by-row decoder and the encoder each build a state object, hand its Run to libpng
// as both error and I/O pointer, and let a separate run function make the calls that may jump. The
// callbacks move bytes through that Run and leave the reason for a failure there, which the outer
// function turns into a CodecError after destroying libpng's structs. The RGBA decoder uses
// libpng's simplified png_image calls instead and needs no Run.
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr const char* kEndsEarly = "the PNG data ends early";

// Big-endian, as PNG stores its integers: bytes 00 00 01 2C give 300. Each byte is widened first,
// so that a top byte of 0x80 or more is not shifted into the sign bit of an int. The caller must
// have four readable bytes at `p`.
std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// The reader's and the writer's side of one run, as libpng's error and I/O pointers see it.
struct Run {
  std::span<const std::uint8_t> input;
  // Never passes input.size(), so the subtraction in on_read cannot wrap.
  std::size_t at = 0;
  // Borrowed from encode_png, whose vector must outlive the run.
  std::vector<std::uint8_t>* output = nullptr;
  CodecErrorKind kind = CodecErrorKind::Corrupt;
  // Empty means that no reason is recorded yet, which is what on_error tests. A fixed array needs
  // no allocation while an error is being reported.
  char message[256] = {};
};

void stop(Run& run, CodecErrorKind kind, const char* message) {
  run.kind = kind;
  std::snprintf(run.message, sizeof run.message, "%s", message != nullptr ? message : "");
}

// Must not return, as libpng does not expect its error handler to come back. The jump lands in the
// setjmp of read_run or write_run, which then returns false.
void on_error(png_structp png, png_const_charp message) {
  auto* run = static_cast<Run*>(png_get_error_ptr(png));
  // The read callback and the output callback name their own failures first.
  if (run->message[0] == '\0') {
    // libpng gives only text, so the kind is chosen by its wording: a message containing "limit"
    // or "too large" becomes CodecLimit, any other Corrupt.
    const bool limit = message != nullptr && (std::strstr(message, "limit") != nullptr ||
                                              std::strstr(message, "too large") != nullptr);
    stop(*run, limit ? CodecErrorKind::CodecLimit : CodecErrorKind::Corrupt, message);
  }
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, png_size_t count) {
  auto* run = static_cast<Run*>(png_get_io_ptr(png));
  // All or nothing: with 10 bytes left, a request for 13 fails and copies none. Recording
  // Truncated before png_error keeps on_error from filing it as Corrupt.
  if (count > run->input.size() - run->at) {
    stop(*run, CodecErrorKind::Truncated, kEndsEarly);
    png_error(png, kEndsEarly);
  }
  std::memcpy(out, run->input.data() + run->at, count);
  run->at += count;
}

void on_write(png_structp png, png_bytep data, png_size_t count) {
  auto* run = static_cast<Run*>(png_get_io_ptr(png));
  // An exception must not cross libpng's C frames: the failure goes back as its error.
  bool stored = true;
  try {
    run->output->insert(run->output->end(), data, data + count);
  } catch (...) {
    stored = false;
  }
  // Raised only once the catch block is over, since a longjmp out of it would skip the end of the
  // exception's handling.
  if (!stored) {
    stop(*run, CodecErrorKind::NoMemory, "out of memory");
    png_error(png, "out of memory");
  }
}
void on_flush(png_structp) {}

struct ReadState {
  Run run;
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngPicture out;
};

// False when the run stopped, with the reason in `s.run`.
bool read_run(ReadState& s, const Limits& limits, std::size_t chunk_memory) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_read_fn(s.png, &s.run, on_read);
  // Has to come before png_read_info to apply to the header. A max_side of 0 leaves libpng's own
  // limits in force.
  if (limits.max_side != 0) png_set_user_limits(s.png, limits.max_side, limits.max_side);
  if (chunk_memory != 0) png_set_chunk_malloc_max(s.png, chunk_memory);
  png_read_info(s.png, s.info);
  const std::uint64_t width = png_get_image_width(s.png, s.info);
  const std::uint64_t height = png_get_image_height(s.png, s.info);
  // Both sides are below 2^31 once libpng took the header: the product cannot overflow.
  if ((limits.max_side != 0 && (width > limits.max_side || height > limits.max_side)) ||
      width * height > limits.max_pixels) {
    stop(s.run, CodecErrorKind::TooLarge, "");
    return false;
  }
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  // Without the metre unit pHYs gives only a pixel aspect ratio, so it is ignored. 2835 pixels per
  // metre is about 72 per inch.
  if (png_get_pHYs(s.png, s.info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER && x != 0 &&
      y != 0)
    s.out.resolution = PngResolution{x, y};
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profile_size = 0;
  if (png_get_iCCP(s.png, s.info, &name, &compression, &profile, &profile_size) &&
      profile != nullptr && profile_size > 0) {
    // The profile belongs to libpng's info struct and goes with it, hence the copy. No libpng call
    // stands inside the try, so no jump can leave it.
    try {
      s.out.icc.assign(profile, profile + profile_size);
    } catch (const std::bad_alloc&) {
      stop(s.run, CodecErrorKind::NoMemory, "");
      return false;
    }
  }
  // Palette entries become RGB, low-bit grey becomes 8-bit and tRNS becomes alpha. With 16-bit
  // samples cut to 8, every sample is one byte, as the stride check below requires.
  png_set_expand(s.png);
  png_set_strip_16(s.png);
  // Must precede png_read_update_info, which fixes the row layout that the checks below read.
  const int passes = png_set_interlace_handling(s.png);
  png_read_update_info(s.png, s.info);
  const int channels = png_get_channels(s.png, s.info);
  const std::uint64_t stride = width * static_cast<std::uint64_t>(channels);
  if (channels < 1 || channels > 4 || png_get_rowbytes(s.png, s.info) != stride) {
    stop(s.run, CodecErrorKind::Layout, "unexpected PNG sample layout");
    return false;
  }
  // Repeated in bytes because the channel count is known only now: 100 x 50 pixels with 4 channels
  // have a stride of 400 and need 20000 bytes. At most 4 channels on sides below 2^31 keep the
  // product within 64 bits.
  if (stride * height > limits.max_bytes) {
    stop(s.run, CodecErrorKind::TooLarge, "");
    return false;
  }
  try {
    s.out.samples.assign(static_cast<std::size_t>(stride * height), 0);
  } catch (const std::bad_alloc&) {
    stop(s.run, CodecErrorKind::NoMemory, "");
    return false;
  }
  s.out.width = static_cast<std::uint32_t>(width);
  s.out.height = static_cast<std::uint32_t>(height);
  s.out.channels = channels;
  // An interlaced picture takes seven passes over the same rows, each adding its pixels to what
  // earlier ones left, so the buffer must persist between passes.
  for (int pass = 0; pass < passes; ++pass)
    for (std::uint64_t row = 0; row < height; ++row)
      png_read_row(s.png, s.out.samples.data() + stride * row, nullptr);
  return true;
}

struct WriteState {
  Run run;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

bool write_run(WriteState& s, const std::uint8_t* samples, std::uint32_t width,
               std::uint32_t height, int channels, const PngWriteOptions& options) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_write_fn(s.png, &s.run, on_write, on_flush);
  png_set_compression_level(s.png, options.level);
  // With all filters allowed libpng picks one for each row; otherwise every row uses Sub.
  png_set_filter(s.png, PNG_FILTER_TYPE_BASE,
                 options.every_filter ? PNG_ALL_FILTERS : PNG_FILTER_SUB);
  // Indexed by channels - 1, so 2 means grey with alpha; encode_png has already held channels to 1
  // to 4.
  static constexpr int kTypes[4] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA,
                                    PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
  png_set_IHDR(s.png, s.info, width, height, 8, kTypes[channels - 1], PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  // Set before png_write_info, which writes the chunks that precede the pixels.
  if (options.srgb) png_set_sRGB(s.png, s.info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(s.png, s.info);
  const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(channels);
  for (std::uint32_t row = 0; row < height; ++row) png_write_row(s.png, samples + stride * row);
  png_write_end(s.png, s.info);
  return true;
}

}  // namespace

// The early check reads fixed places: 8 signature bytes, a 4-byte length, "IHDR", then width at 16
// and height at 20. Input that does not match goes on to libpng, which reports what is wrong with
// it.
std::expected<PngPicture, CodecError> decode_png(std::span<const std::uint8_t> bytes,
                                                 const Limits& limits, std::size_t chunk_memory) {
  // The header's sides, before libpng allocates anything.
  if (bytes.size() >= 24 && std::memcmp(bytes.data(), kSignature, 8) == 0 &&
      std::memcmp(bytes.data() + 12, "IHDR", 4) == 0 && limits.max_side != 0 &&
      (be32(bytes.data() + 16) > limits.max_side || be32(bytes.data() + 20) > limits.max_side))
    return std::unexpected(CodecError{CodecErrorKind::TooLarge, {}});
  ReadState s;
  s.run.input = bytes;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.run, on_error, on_warning);
  if (s.png == nullptr) return std::unexpected(CodecError{CodecErrorKind::NotStarted, {}});
  s.info = png_create_info_struct(s.png);
  if (s.info == nullptr) {
    png_destroy_read_struct(&s.png, nullptr, nullptr);
    return std::unexpected(CodecError{CodecErrorKind::NotStarted, {}});
  }
  const bool ok = read_run(s, limits, chunk_memory);
  png_destroy_read_struct(&s.png, &s.info, nullptr);
  if (!ok) return std::unexpected(CodecError{s.run.kind, s.run.message});
  return std::move(s.out);
}

// Only the byte total is limited here, and neither resolution nor ICC profile is filled in. After
// a successful begin, each early return frees the image first.
std::expected<PngPicture, CodecError> decode_png_rgba(std::span<const std::uint8_t> bytes,
                                                      std::uint64_t max_bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return std::unexpected(CodecError{CodecErrorKind::Corrupt, image.message});
  image.format = PNG_FORMAT_RGBA;
  const std::uint64_t size = std::uint64_t{image.width} * image.height * 4;
  if (image.width == 0 || image.height == 0 || size > max_bytes) {
    png_image_free(&image);
    return std::unexpected(CodecError{CodecErrorKind::TooLarge, {}});
  }
  PngPicture out;
  try {
    out.samples.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    png_image_free(&image);
    return std::unexpected(CodecError{CodecErrorKind::NoMemory, {}});
  }
  // A row stride of 0 means tightly packed rows, matching the width * height * 4 bytes allocated.
  if (!png_image_finish_read(&image, nullptr, out.samples.data(), 0, nullptr)) {
    CodecError error{CodecErrorKind::Corrupt, image.message};
    png_image_free(&image);
    return std::unexpected(std::move(error));
  }
  out.width = image.width;
  out.height = image.height;
  out.channels = 4;
  return out;
}

// Dividing avoids an overflowing product: 10 x 10 RGB needs 300 bytes, and 299 / 10 / 3 gives 9
// rows, fewer than 10, so it is refused. Spare bytes at the end are accepted and ignored.
std::expected<std::vector<std::uint8_t>, CodecError> encode_png(
    std::span<const std::uint8_t> samples, std::uint32_t width, std::uint32_t height, int channels,
    const PngWriteOptions& options) {
  // A zero side is libpng's to refuse, in its words.
  if (channels < 1 || channels > 4 ||
      (width != 0 && height != 0 &&
       samples.size() / width / static_cast<std::size_t>(channels) < height))
    return std::unexpected(CodecError{CodecErrorKind::Layout, "the samples do not fill the image"});
  std::vector<std::uint8_t> out;
  // Flat areas compress to a few per cent; a tenth of the raw size is rarely passed.
  try {
    out.reserve(samples.size() / 10 + 1024);
  } catch (const std::bad_alloc&) {
    return std::unexpected(CodecError{CodecErrorKind::NoMemory, "out of memory"});
  }
  WriteState s;
  s.run.output = &out;
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s.run, on_error, on_warning);
  if (s.png == nullptr) return std::unexpected(CodecError{CodecErrorKind::NotStarted, {}});
  s.info = png_create_info_struct(s.png);
  if (s.info == nullptr) {
    png_destroy_write_struct(&s.png, nullptr);
    return std::unexpected(CodecError{CodecErrorKind::NotStarted, {}});
  }
  const bool ok = write_run(s, samples.data(), width, height, channels, options);
  png_destroy_write_struct(&s.png, &s.info);
  if (!ok) return std::unexpected(CodecError{s.run.kind, s.run.message});
  return out;
}

}  // namespace folium_codec
