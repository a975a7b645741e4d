// libtiff and stb behind small functions with explicit limits, and the codec library's PNG,
// JPEG and GIF codecs under this library's limits and errors.

#include "codecs.hpp"
#include "tiff_library.hpp"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
// The same figure as MAX_DECODED_SIDE, so stb refuses a longer side by itself, before decode_bmp's
// own too_large test sees the numbers.
#define STBI_MAX_DIMENSIONS 100000
#include <stb/stb_image.h>

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include "folium/codec/gif.hpp"
#include "folium/codec/jpeg.hpp"
#include "folium/codec/png.hpp"

namespace folium_create::codecs {

using folium_cos::object::Object;

namespace {

// 64 MiB, handed to the PNG decoder as a separate argument beside the MAX_IMAGE_BYTES limit on the
// picture.
constexpr std::size_t kPngDecoderLimit = std::size_t{64} << 20;
// 128 MiB, the most libtiff may take in one allocation while a file is read.
constexpr tmsize_t kTiffIntermediate = tmsize_t{128} << 20;

// giflib's own words for a failure, a diagnostic shown as data.
CreateError gif_message(const folium_codec::CodecError& error) {
  // An empty message would show the user nothing, so a fixed error kind stands in for it.
  return error.message.empty() ? CreateError::of(CreateErrorKind::GifUnreadable)
                               : CreateError::decode(error.message);
}

// Sides above 100,000 pixels and more than 2 GiB of RGBA are refused before allocating.
bool too_large(std::uint64_t width, std::uint64_t height) {
  // The side tests come first and cut the expression short, so the product is formed from sides of
  // at most 100,000 and cannot overflow 64 bits. A picture of 20000 x 20000 needs 1,600,000,000
  // bytes and passes; 30000 x 20000 needs 2,400,000,000, above 2,147,483,648, and is refused.
  return width > MAX_DECODED_SIDE || height > MAX_DECODED_SIDE ||
         width * height * 4 > MAX_IMAGE_BYTES;
}

// ---- TIFF ----

// A TIFF file in memory for libtiff's client input and output: `Bytes` is a view of the file
// being read or the vector of the file being written.
template <class Bytes>
struct TiffMemory {
  Bytes bytes;
  // The position of the next read or write. A seek may put it past the end of `bytes`, so readers
  // and writers compare it with the size first.
  toff_t at = 0;
  // The first message libtiff gave, or empty. Callers prefer it to their own error kind.
  std::string error;
};
using TiffSource = TiffMemory<std::string_view>;
using TiffSink = TiffMemory<std::vector<std::uint8_t>>;

// Copies what is left when fewer than `n` bytes remain, and returns 0 at or past the end. That
// test also keeps the subtraction below from wrapping when a seek went beyond the file.
template <class File>
tmsize_t tiff_read(thandle_t h, void* out, tmsize_t n) {
  auto* s = static_cast<File*>(h);
  if (n <= 0 || s->at >= s->bytes.size()) return 0;
  const auto count = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), s->bytes.size() - s->at);
  std::memcpy(out, s->bytes.data() + s->at, count);
  s->at += count;
  return static_cast<tmsize_t>(count);
}
// A source is a view of the caller's bytes, so a write attempt reports that nothing was written.
tmsize_t tiff_no_write(thandle_t, void*, tmsize_t) { return 0; }
// Writes at the current position, over bytes already there or past the end. libtiff goes back to
// patch offsets into the header, so this cannot simply append. The handle must be a TiffSink,
// which open_tiff ensures.
tmsize_t tiff_write(thandle_t h, void* data, tmsize_t n) {
  auto* s = static_cast<TiffSink*>(h);
  if (n <= 0) return 0;
  const auto count = static_cast<std::uint64_t>(n);
  // Keeps `at + count` from wrapping to a small number, which would skip the resize and let the
  // copy run outside the vector.
  if (s->at > std::numeric_limits<std::size_t>::max() - count) return 0;
  // When a seek left a gap after the old end, resize fills it with zeros: at 10 with 4 bytes to
  // write into a 6-byte vector gives 14 bytes, of which 6 to 9 are zero.
  if (s->at + count > s->bytes.size()) s->bytes.resize(static_cast<std::size_t>(s->at + count));
  std::memcpy(s->bytes.data() + s->at, data, count);
  s->at += count;
  return n;
}
// The offset is unsigned, so a move goes forward from its base. Positions past the end are
// accepted; a sum that would overflow returns -1 and leaves the position as it was.
template <class File>
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<File*>(h);
  const toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->bytes.size() : 0;
  if (off > std::numeric_limits<toff_t>::max() - base) return static_cast<toff_t>(-1);
  s->at = base + off;
  return s->at;
}
// Nothing to release: the TiffMemory belongs to the caller, and encode_tiff still takes the bytes
// out of it after the close.
int tiff_close(thandle_t) { return 0; }
template <class File>
toff_t tiff_size(thandle_t h) {
  return static_cast<File*>(h)->bytes.size();
}
// Returning 0 says that mapping is not available, so libtiff goes through tiff_read.
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}
// Keeps the first message, since later ones are often just consequences of it. Text beyond the
// buffer is cut off by vsnprintf. The nonzero return tells libtiff that the message is handled, so
// its global handler is not called as well.
template <class File>
int tiff_error(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* s = static_cast<File*>(user);
  if (s->error.empty()) {
    char buf[512];
    std::vsnprintf(buf, sizeof buf, format, args);
    s->error = buf;
  }
  return 1;
}
// Swallows warnings: the nonzero return keeps them from the global handler, and nothing is stored,
// so a warning alone cannot make encode_tiff report failure.
int tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Opens `file` with `mode` ("rm" to read, "wl" to write), its messages kept in the file.
template <class File>
TIFF* open_tiff(const libtiff::Library& lib, const char* name, const char* mode, File& file,
                TIFFOpenOptions* options) {
  // The handlers and the client callbacks all receive the address of `file`, so it must stay in
  // place until the TIFF is closed. Setting the handlers before the open lets them catch messages
  // from the open itself.
  lib.open_options_set_error_handler(options, tiff_error<File>, &file);
  lib.open_options_set_warning_handler(options, tiff_warning, &file);
  // tiff_write casts its handle to TiffSink, so it may be installed for that type alone; a source
  // gets the refusing version.
  constexpr bool writing = std::is_same_v<File, TiffSink>;
  return lib.client_open(name, mode, &file, tiff_read<File>, writing ? tiff_write : tiff_no_write,
                         tiff_seek<File>, tiff_close, tiff_size<File>, tiff_map, tiff_unmap,
                         options);
}

// Closes through the function pointer of the loaded library, since libtiff is reached through that
// table and not called directly.
struct TiffCloser {
  decltype(&::TIFFClose) close;
  void operator()(TIFF* t) const { close(t); }
};

// Resolution in dots per inch. `factor` turns dots per centimetre into dots per inch: 118.11 x
// 2.54 is about 300. A missing tag, a value that is not finite or one below 1 gives 72, so later
// page sizes do not divide by zero or nonsense.
double tiff_resolution(const libtiff::Library& lib, TIFF* t, ttag_t tag, double factor) {
  // Must be a float: libtiff writes this tag through an untyped variable argument, and a double
  // here would be filled wrongly.
  float value = 0;
  double r = 72;
  if (lib.get_field(t, tag, &value) == 1) r = value * factor;
  if (!std::isfinite(r) || r < 1) r = 72;
  return r;
}

// Describes a refused picture for the error message. The raw photometric and sample count travel
// along, so an unlisted photometric, left as Other, can still be reported by number.
TiffColourType colour_type(std::uint16_t photometric, std::uint16_t spp, std::uint16_t bits) {
  TiffColourType type{bits, TiffColour::Other, photometric, spp};
  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE: type.colour = TiffColour::Gray; break;
    case PHOTOMETRIC_RGB: type.colour = TiffColour::Rgb; break;
    case PHOTOMETRIC_PALETTE: type.colour = TiffColour::Palette; break;
    case PHOTOMETRIC_SEPARATED: type.colour = TiffColour::Cmyk; break;
    case PHOTOMETRIC_YCBCR: type.colour = TiffColour::YCbCr; break;
    case PHOTOMETRIC_CIELAB: type.colour = TiffColour::Lab; break;
    default: break;
  }
  return type;
}

}  // namespace

// Entries of a soft mask with one 8-bit gray sample per pixel. The data paired with it must
// therefore hold width x height bytes, with 255 as opaque.
Dict smask_dict(std::uint32_t width, std::uint32_t height) {
  Dict d;
  d.set("Type", Object::name("XObject"));
  d.set("Subtype", Object::name("Image"));
  d.set("Width", width);
  d.set("Height", height);
  d.set("ColorSpace", Object::name("DeviceGray"));
  d.set("BitsPerComponent", 8);
  return d;
}

// Splits the decoded pixels into colour samples and a separate alpha plane, because a PDF image
// carries its transparency in a second image. Codec failures are mapped to this library's error
// kinds, and the codec's own message is used for the kinds not listed.
std::expected<Embedded, CreateError> decode_png(std::string_view bytes) {
  using Kind = folium_codec::CodecErrorKind;
  folium_codec::Limits limits;
  limits.max_bytes = MAX_IMAGE_BYTES;
  auto decoded = folium_codec::decode_png(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), limits, kPngDecoderLimit);
  if (!decoded) {
    switch (decoded.error().kind) {
      case Kind::Truncated: return std::unexpected(CreateError::of(CreateErrorKind::PngEndsEarly));
      case Kind::TooLarge: return std::unexpected(CreateError::of(CreateErrorKind::ImageTooLarge));
      case Kind::NoMemory:
      case Kind::NotStarted: return std::unexpected(CreateError::of(CreateErrorKind::NoMemory));
      default:
        return std::unexpected(decoded.error().message.empty() ? CreateError::of(CreateErrorKind::PngUnreadable)
                                                               : CreateError::decode(decoded.error().message));
    }
  }
  const folium_codec::PngPicture& out = *decoded;
  const int channels = out.channels;
  // One or two channels are gray, three or four are RGB; an even count has alpha last. So 2 gives
  // one colour byte and alpha, and 4 gives three colour bytes and alpha.
  const int colour = channels >= 3 ? 3 : 1;
  const bool alpha = channels == 2 || channels == 4;
  const std::uint64_t count = std::uint64_t{out.width} * out.height;
  Embedded e;
  try {
    e.data.resize(count * colour);
    std::vector<std::uint8_t> mask;
    if (alpha) mask.resize(count);
    bool translucent = false;
    const std::size_t rowbytes = std::size_t{out.width} * static_cast<std::size_t>(channels);
    for (std::uint32_t y = 0; y < out.height; ++y) {
      const unsigned char* row = out.samples.data() + rowbytes * y;
      for (std::uint32_t x = 0; x < out.width; ++x) {
        const unsigned char* px = row + std::size_t{x} * channels;
        // The pixel's index in the whole picture, used for both planes: scaled by `colour` in the
        // samples, unscaled in the mask.
        const std::uint64_t p = std::uint64_t{y} * out.width + x;
        std::memcpy(e.data.data() + p * colour, px, colour);
        if (alpha) {
          // Alpha follows the colour bytes, so its index equals their number: px[1] for gray,
          // px[3] for RGB.
          mask[p] = px[colour];
          translucent = translucent || px[colour] != 255;
        }
      }
    }
    // An alpha channel that is 255 throughout adds nothing, so the mask is dropped and the picture
    // is stored without one.
    if (translucent) e.smask = std::pair{smask_dict(out.width, out.height), std::move(mask)};
  } catch (const std::bad_alloc&) {
    return std::unexpected(CreateError::of(CreateErrorKind::NoMemory));
  }
  e.dict.set("ColorSpace", Object::name(colour == 3 ? "DeviceRGB" : "DeviceGray"));
  e.dict.set("BitsPerComponent", 8);
  if (!out.icc.empty()) e.icc = out.icc;
  e.width = out.width;
  e.height = out.height;
  // PNG stores pixels per metre, and an inch is 0.0254 m: 11811 becomes about 300. Without the
  // chunk the default of 72 stays.
  if (out.resolution) e.resolution = {out.resolution->x_per_metre * 0.0254, out.resolution->y_per_metre * 0.0254};
  e.encoded = false;
  return e;
}

// Turns each directory of the file into one picture. An error in the checks or in the pixels of a
// directory fails the whole call, even when earlier directories were decoded. Pixels are read by
// scanline, which is why tiled files and separate planes are refused below.
std::expected<std::vector<Embedded>, CreateError> decode_tiff(std::string_view bytes) {
  const libtiff::Library* found = libtiff::library();
  if (found == nullptr) return std::unexpected(CreateError::of(CreateErrorKind::TiffUnreadable));
  const libtiff::Library& lib = *found;
  // Declared before the options and the handle, so it is destroyed after them: closing the TIFF
  // may still call back into it.
  TiffSource source{bytes, 0, {}};
  std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(
      lib.open_options_alloc(), lib.open_options_free);
  if (!options) return std::unexpected(CreateError::of(CreateErrorKind::NoMemory));
  // Bounds libtiff's own buffers, whatever strip sizes the tags claim; the buffers allocated here
  // have their own check further down.
  lib.open_options_set_max_single_mem_alloc(options.get(), kTiffIntermediate);
  std::unique_ptr<TIFF, TiffCloser> t(open_tiff(lib, "image", "rm", source, options.get()),
                                      TiffCloser{lib.close});
  // libtiff's own words when it said why, else the reader's.
  const auto failed = [&](CreateErrorKind fallback) {
    return std::unexpected(source.error.empty() ? CreateError::of(fallback)
                                                : CreateError::decode(source.error));
  };
  if (!t) return failed(CreateErrorKind::TiffUnreadable);
  std::vector<Embedded> out;
  // The directory chain is followed at most this far; a loop in it ends the walk too.
  for (int directory = 0; directory < 10000; ++directory) {
    // Zero stands for a missing tag, since get_field leaves the variable alone when the tag is
    // absent. The test below then reports TiffNoSize.
    std::uint32_t width = 0, height = 0;
    // The starting photometric matters: that tag is read without a library default, so a file
    // lacking it is treated as gray with 0 as black.
    std::uint16_t spp = 1, bits = 1, photometric = PHOTOMETRIC_MINISBLACK, format = SAMPLEFORMAT_UINT,
                  planar = PLANARCONFIG_CONTIG, unit = RESUNIT_INCH;
    lib.get_field(t.get(), TIFFTAG_IMAGEWIDTH, &width);
    lib.get_field(t.get(), TIFFTAG_IMAGELENGTH, &height);
    lib.get_field_defaulted(t.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    lib.get_field_defaulted(t.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    lib.get_field(t.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    lib.get_field_defaulted(t.get(), TIFFTAG_SAMPLEFORMAT, &format);
    lib.get_field_defaulted(t.get(), TIFFTAG_PLANARCONFIG, &planar);
    lib.get_field_defaulted(t.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    // Any unit other than centimetres is taken as dots per inch.
    const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1;
    const double x_dpi = tiff_resolution(lib, t.get(), TIFFTAG_XRESOLUTION, factor);
    const double y_dpi = tiff_resolution(lib, t.get(), TIFFTAG_YRESOLUTION, factor);
    if (width == 0 || height == 0) return failed(CreateErrorKind::TiffNoSize);
    // Two different refusals share this test. Samples that are not unsigned integers, such as
    // 32-bit floats, give TiffSampleFormat; unsigned samples of another depth, such as 4 bits, are
    // reported with their colour type.
    if (format != SAMPLEFORMAT_UINT || (bits != 1 && bits != 8 && bits != 16))
      return std::unexpected(
          bits == 1 || bits == 8 || bits == 16 || format != SAMPLEFORMAT_UINT
              ? CreateError::of(CreateErrorKind::TiffSampleFormat)
              : CreateError::tiff_colour_type(colour_type(photometric, spp, bits)));
    const bool gray = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    // The layouts that can be converted. Everything else stays Other and is refused: palette,
    // YCbCr and Lab pictures, 1-bit RGB, and sample counts that do not match the photometric, such
    // as RGB with five samples.
    enum class Shape { Bilevel, Gray, Rgb, GrayAlpha, Rgba, Cmyk, Other } shape = Shape::Other;
    if (gray && spp == 1 && bits == 1) shape = Shape::Bilevel;
    else if (gray && spp == 1 && bits != 1) shape = Shape::Gray;
    else if (gray && spp == 2 && bits != 1) shape = Shape::GrayAlpha;
    else if (photometric == PHOTOMETRIC_RGB && spp == 3 && bits != 1) shape = Shape::Rgb;
    else if (photometric == PHOTOMETRIC_RGB && spp == 4 && bits != 1) shape = Shape::Rgba;
    else if (photometric == PHOTOMETRIC_SEPARATED && spp == 4 && bits != 1) shape = Shape::Cmyk;
    if (shape == Shape::Other || planar != PLANARCONFIG_CONTIG || lib.is_tiled(t.get()))
      return std::unexpected(CreateError::tiff_colour_type(colour_type(photometric, spp, bits)));
    const tmsize_t scanline = lib.scanline_size(t.get());
    // Bytes of real samples in a row, with 1-bit rows padded to a whole byte: 10 pixels take 2
    // bytes at 1 bit and 60 bytes as 16-bit RGB.
    const std::uint64_t row_bytes = bits == 1 ? (std::uint64_t{width} + 7) / 8
                                              : std::uint64_t{width} * spp * (bits / 8);
    // The copies below take row_bytes out of a buffer of `scanline` bytes, so a shorter scanline
    // would make them read past its end.
    if (scanline <= 0 || static_cast<std::uint64_t>(scanline) < row_bytes)
      return failed(CreateErrorKind::TiffUnreadable);
    // Both the stored samples and an RGBA version must fit. A 16-bit RGB page of 20000 x 20000
    // needs 1,600,000,000 bytes as RGBA but 2,400,000,000 as stored, so the first test refuses it.
    if (row_bytes * height > MAX_IMAGE_BYTES || std::uint64_t{width} * height * 4 > MAX_IMAGE_BYTES)
      return std::unexpected(CreateError::of(CreateErrorKind::ImageTooLarge));
    const std::uint32_t out_spp = shape == Shape::Bilevel ? 0 : spp;
    std::vector<std::uint8_t> samples, line;
    try {
      // Bilevel rows stay packed as in the file. Other pictures get one byte per sample, because
      // 16-bit samples are reduced to 8 while copying.
      samples.resize(bits == 1 ? row_bytes * height : std::uint64_t{width} * height * out_spp);
      // Sized by libtiff's figure and not by row_bytes, since read_scanline fills a full scanline.
      line.resize(static_cast<std::size_t>(scanline));
    } catch (const std::bad_alloc&) {
      return std::unexpected(CreateError::of(CreateErrorKind::NoMemory));
    }
    for (std::uint32_t y = 0; y < height; ++y) {
      // Rows are asked for from top to bottom; compressed strips can generally be decoded just in
      // sequence.
      if (lib.read_scanline(t.get(), line.data(), y, 0) < 0) return failed(CreateErrorKind::TiffUnreadable);
      if (bits == 1) {
        std::memcpy(samples.data() + row_bytes * y, line.data(), row_bytes);
        // In these files 0 is white, while in DeviceGray 0 is black, so the bits are flipped,
        // padding bits included.
        if (photometric == PHOTOMETRIC_MINISWHITE)
          for (std::uint64_t k = 0; k < row_bytes; ++k) samples[row_bytes * y + k] ^= 0xFF;
      } else {
        const std::uint64_t n = std::uint64_t{width} * spp;
        std::uint8_t* dst = samples.data() + n * y;
        if (bits == 8) {
          std::memcpy(dst, line.data(), n);
        } else {
          for (std::uint64_t k = 0; k < n; ++k) {
            // libtiff hands over 16-bit samples in the machine's byte order, so the shift keeps
            // the high byte on any platform: 0xABCD becomes 0xAB. memcpy avoids reading a 16-bit
            // value from an unaligned address.
            std::uint16_t v;
            std::memcpy(&v, line.data() + k * 2, 2);
            dst[k] = static_cast<std::uint8_t>(v >> 8);
          }
        }
        // Steps by whole pixels, so just the gray sample is inverted. With gray and alpha, indices
        // 0, 2, 4 change and the alpha at 1, 3, 5 is kept.
        if (photometric == PHOTOMETRIC_MINISWHITE)
          for (std::uint64_t k = 0; k < n; k += spp) dst[k] = static_cast<std::uint8_t>(255 - dst[k]);
      }
    }
    // Pictures with a fourth or second sample go through rgba_image, which separates the alpha
    // into a soft mask. It takes four bytes per pixel, so gray is repeated: gray 40 with alpha 128
    // becomes 40, 40, 40, 128.
    if (shape == Shape::GrayAlpha || shape == Shape::Rgba) {
      std::vector<std::uint8_t> rgba;
      try {
        rgba.resize(std::uint64_t{width} * height * 4);
      } catch (const std::bad_alloc&) {
        return std::unexpected(CreateError::of(CreateErrorKind::NoMemory));
      }
      const std::uint64_t pixels = std::uint64_t{width} * height;
      for (std::uint64_t p = 0; p < pixels; ++p) {
        if (shape == Shape::GrayAlpha) {
          rgba[p * 4] = rgba[p * 4 + 1] = rgba[p * 4 + 2] = samples[p * 2];
          rgba[p * 4 + 3] = samples[p * 2 + 1];
        } else {
          std::memcpy(rgba.data() + p * 4, samples.data() + p * 4, 4);
        }
      }
      out.push_back(rgba_image(std::move(rgba), width, height, x_dpi, y_dpi));
    } else {
      // Opaque pictures need no rearranging: the samples are already in the layout the dictionary
      // describes and are moved in without a copy.
      Embedded e;
      e.dict.set("ColorSpace", Object::name(shape == Shape::Rgb    ? "DeviceRGB"
                                            : shape == Shape::Cmyk ? "DeviceCMYK"
                                                                   : "DeviceGray"));
      // Has to agree with how the rows were stored above: packed bits for Bilevel, whole bytes for
      // the rest.
      e.dict.set("BitsPerComponent", shape == Shape::Bilevel ? 1 : 8);
      e.data = std::move(samples);
      e.width = width;
      e.height = height;
      e.resolution = {x_dpi, y_dpi};
      out.push_back(std::move(e));
    }
    // read_directory returns 0 after the last directory and also when the next one cannot be read;
    // in both cases the pictures gathered so far are returned.
    if (!lib.read_directory(t.get())) break;
  }
  return out;
}

// Takes the pixels by value because libtiff's scanline writer wants a buffer it may change. The
// whole file is built in the sink's vector and moved out at the end.
std::expected<std::vector<std::uint8_t>, CreateError> encode_tiff(std::vector<std::uint8_t> rgb,
                                                                  std::uint32_t width,
                                                                  std::uint32_t height) {
  // Dividing avoids the overflow that width x height x 3 could cause. For 2 x 2 pixels, 12 bytes
  // give 12 / 3 / 2 = 2 rows and pass; 11 bytes give 1 row and are refused. The zero test must
  // come first, as it protects the division by width.
  if (width == 0 || height == 0 || rgb.size() / 3 / width < height)
    return std::unexpected(CreateError::of(CreateErrorKind::FewerPixels));
  const libtiff::Library* found = libtiff::library();
  if (found == nullptr) return std::unexpected(CreateError::of(CreateErrorKind::TiffNotWritable));
  const libtiff::Library& lib = *found;
  TiffSink sink;
  std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(
      lib.open_options_alloc(), lib.open_options_free);
  if (!options) return std::unexpected(CreateError::of(CreateErrorKind::NoMemory));
  // "l": little-endian byte order.
  TIFF* tiff = open_tiff(lib, "page", "wl", sink, options.get());
  const auto failed = [&](CreateErrorKind fallback) {
    return std::unexpected(sink.error.empty() ? CreateError::of(fallback)
                                              : CreateError::decode(sink.error));
  };
  if (tiff == nullptr) return failed(CreateErrorKind::TiffNotStarted);
  // The values pass through variable arguments, so their C++ types must be the ones libtiff reads:
  // int for the small tags, double for the resolutions. The chain stops at the first tag that
  // fails, and then no rows are written.
  bool ok = lib.set_field(tiff, TIFFTAG_IMAGEWIDTH, width) == 1 &&
            lib.set_field(tiff, TIFFTAG_IMAGELENGTH, height) == 1 &&
            lib.set_field(tiff, TIFFTAG_BITSPERSAMPLE, 8) == 1 &&
            lib.set_field(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) == 1 &&
            lib.set_field(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1 &&
            lib.set_field(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
            lib.set_field(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) == 1 &&
            lib.set_field(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1 &&
            // The file does not record a resolution.
            lib.set_field(tiff, TIFFTAG_XRESOLUTION, 1.0) == 1 &&
            lib.set_field(tiff, TIFFTAG_YRESOLUTION, 1.0) == 1 &&
            lib.set_field(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE) == 1;
  // Computed as size_t, so that row offsets in large pictures do not wrap at 32 bits.
  const std::size_t stride = std::size_t{width} * 3;
  for (std::uint32_t row = 0; ok && row < height; ++row)
    ok = lib.write_scanline(tiff, rgb.data() + row * stride, row, 0) == 1;
  // Runs after a failure too, as nothing else frees the handle. It has to come before the error
  // test: the close returns no status, so trouble while writing the directory shows up just in
  // sink.error.
  lib.close(tiff);  // writes the directory
  if (!ok || !sink.error.empty()) return failed(CreateErrorKind::TiffNotWritten);
  return std::move(sink.bytes);
}

}  // namespace folium_create::codecs

namespace folium_create {

// Checks sizes in the order they become known, first the screen and then the frame, and allocates
// the pixels after both. Rows are then painted one at a time onto a transparent screen.
std::expected<RgbaPixels, CreateError> decode_gif(std::string_view bytes, std::uint64_t limit) {
  using namespace codecs;
  auto gif = folium_codec::GifReader::open(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!gif) return std::unexpected(gif_message(gif.error()));
  // Must precede the casts below, which would turn a negative side into a huge unsigned one.
  if (gif->screen_width() <= 0 || gif->screen_height() <= 0)
    return std::unexpected(CreateError::of(CreateErrorKind::EmptyImage));
  const auto width = static_cast<std::uint32_t>(gif->screen_width());
  const auto height = static_cast<std::uint32_t>(gif->screen_height());
  if (too_large(width, height)) return std::unexpected(CreateError::of(CreateErrorKind::ImageTooLarge));
  const std::uint64_t size = std::uint64_t{width} * height * 4;
  // Kept apart from the test above so that a caller can tell its own limit from the fixed maximum.
  if (size > limit) return std::unexpected(CreateError::of(CreateErrorKind::OverLimit));
  auto found = gif->first_frame();
  if (!found)
    return std::unexpected(found.error().kind == folium_codec::CodecErrorKind::NoPicture
                               ? CreateError::of(CreateErrorKind::GifNoPicture)
                               : gif_message(found.error()));
  const folium_codec::GifFrame& frame = *found;
  if (frame.colours.empty()) return std::unexpected(CreateError::of(CreateErrorKind::GifNoColourTable));
  // A negative side counts as zero, which leads to the blank screen returned further down.
  const auto frame_width = static_cast<std::size_t>(std::max(frame.width, 0));
  const int frame_height = std::max(frame.height, 0);
  // The frame has its own size and may be larger than the screen, so passing the screen's test
  // says nothing about it.
  if (frame_width > MAX_DECODED_SIDE || frame_height > static_cast<int>(MAX_DECODED_SIDE))
    return std::unexpected(CreateError::of(CreateErrorKind::ImageTooLarge));
  // Counts one row of colour indices, a byte per pixel, on top of the screen. A 10 x 10 screen
  // takes 400 bytes, so with a frame 10 wide the limit must be at least 410.
  if (size + frame_width > limit)
    return std::unexpected(CreateError::of(CreateErrorKind::OverLimit));
  RgbaPixels out;
  out.width = width;
  out.height = height;
  try {
    // All zero means alpha 0 everywhere, so pixels that are not painted later are already
    // transparent.
    out.rgba.assign(std::size_t{width} * height * 4, 0);
  } catch (const std::bad_alloc&) {
    return std::unexpected(CreateError::of(CreateErrorKind::NoMemory));
  }
  // A frame without area is not an error: the result is the empty screen.
  if (frame_width == 0 || frame_height == 0) return out;
  // Each decoded row goes to its own place; the part of the frame off the screen is dropped.
  const auto place = [&](int row, std::span<const std::uint8_t> line) {
    // Added in 64 bits, so a large offset plus the row number cannot overflow an int.
    const std::int64_t y = std::int64_t{frame.top} + row;
    if (y < 0 || y >= std::int64_t{height}) return;
    std::uint8_t* dst = out.rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (std::size_t x = 0; x < frame_width; ++x) {
      const std::int64_t sx = std::int64_t{frame.left} + static_cast<std::int64_t>(x);
      // Columns left of the screen are skipped one by one, while the first one past the right edge
      // ends the row, since the columns only grow. With left = -2, x = 0 and 1 are skipped and x =
      // 2 lands in column 0.
      if (sx < 0) continue;
      if (sx >= std::int64_t{width}) break;
      const int index = line[x];
      // The transparent colour and an index past the colour table stay transparent.
      if (index == frame.transparent || index >= static_cast<int>(frame.colours.size())) continue;
      const folium_codec::GifColour& c = frame.colours[static_cast<std::size_t>(index)];
      std::uint8_t* px = dst + static_cast<std::size_t>(sx) * 4;
      px[0] = c.red;
      px[1] = c.green;
      px[2] = c.blue;
      px[3] = 255;
    }
  };
  // A failure part way through discards the rows already painted; no partial picture is returned.
  if (auto read = gif->read_rows(frame, place); !read) return std::unexpected(gif_message(read.error()));
  return out;
}

std::expected<std::vector<std::uint8_t>, CreateError> tiff_from_rgb(std::vector<std::uint8_t> rgb,
                                                                    std::uint32_t width,
                                                                    std::uint32_t height) {
  return codecs::encode_tiff(std::move(rgb), width, height);
}

}  // namespace folium_create

namespace folium_create::codecs {

// Reads the header first and the pixels second, so an oversized picture is refused before stb
// allocates memory for it.
std::expected<Rgba, CreateError> decode_bmp(std::string_view bytes) {
  // stb takes the length as an int; a larger size would be cut or turn negative in the cast.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return std::unexpected(CreateError::of(CreateErrorKind::ImageTooLarge));
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(data, size, &w, &h, &n)) {
    const char* why = stbi_failure_reason();
    return std::unexpected(why ? CreateError::decode(why) : CreateError::of(CreateErrorKind::BmpUnreadable));
  }
  if (w <= 0 || h <= 0 || too_large(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)))
    return std::unexpected(CreateError::of(CreateErrorKind::ImageTooLarge));
  // The 4 asks stb for RGBA whatever the file holds; `n` still receives the file's own channel
  // count and is not used. The deleter returns the buffer to stb on every path out.
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
      stbi_load_from_memory(data, size, &w, &h, &n, 4), &stbi_image_free);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    return std::unexpected(why ? CreateError::decode(why) : CreateError::of(CreateErrorKind::BmpUnreadable));
  }
  Rgba out;
  out.width = static_cast<std::uint32_t>(w);
  out.height = static_cast<std::uint32_t>(h);
  try {
    // A copy, so stb's buffer and this one exist side by side until the function returns.
    out.rgba.assign(pixels.get(), pixels.get() + std::size_t{out.width} * out.height * 4);
  } catch (const std::bad_alloc&) {
    return std::unexpected(CreateError::of(CreateErrorKind::NoMemory));
  }
  return out;
}

// Gives up the reason for a failure: any codec error becomes an empty result. With `gray` the
// codec is asked for one sample per pixel, otherwise for RGB or CMYK, and CMYK is converted here
// so that four components never leave this function.
std::optional<Samples> decode_jpeg(std::string_view bytes, bool gray) {
  folium_codec::Limits limits;
  limits.max_pixels = 100000000;
  auto decoded = folium_codec::decode_jpeg(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
      gray ? folium_codec::JpegSamples::Gray : folium_codec::JpegSamples::RgbOrCmyk, limits);
  if (!decoded) return std::nullopt;
  // CMYK becomes RGB (Adobe files store it inverted), in place: each pixel's three values
  // land at or before the four they are made from.
  if (decoded->components == 4) {
    std::uint8_t* p = decoded->samples.data();
    const std::uint64_t pixels = std::uint64_t{decoded->width} * decoded->height;
    for (std::uint64_t i = 0; i < pixels; ++i) {
      const unsigned char* s = p + i * 4;
      // Inverted storage means 255 is no ink, so colour and black multiply directly: a stored cyan
      // of 200 with a black of 128 gives a red of 200 x 128 / 255 = 100, and a black of 0 gives a
      // black pixel.
      const unsigned k = s[3];
      // The order of writes matters. For i = 1 the values at 4, 5 and 6 go to 3, 4 and 5, so each
      // source byte is read before a later write covers it.
      p[i * 3] = static_cast<unsigned char>(s[0] * k / 255);
      p[i * 3 + 1] = static_cast<unsigned char>(s[1] * k / 255);
      p[i * 3 + 2] = static_cast<unsigned char>(s[2] * k / 255);
    }
    // Cuts off the leftover quarter, so that the size matches three bytes per pixel.
    decoded->samples.resize(static_cast<std::size_t>(pixels * 3));
  }
  Samples s;
  s.width = decoded->width;
  s.height = decoded->height;
  s.data = std::move(decoded->samples);
  return s;
}

// `pixels` must point to at least width x height x channels bytes, rows without padding; the
// length is derived from the arguments and cannot be checked here.
std::expected<std::vector<std::uint8_t>, CreateError> encode_png(const std::uint8_t* pixels,
                                                                 std::uint32_t width,
                                                                 std::uint32_t height, int channels) {
  using Kind = folium_codec::CodecErrorKind;
  // A negative channel count becomes 0 and gives an empty span, where a plain cast would give an
  // enormous one. The codec still receives the original count.
  const std::size_t size = std::size_t{width} * height * static_cast<std::size_t>(std::max(channels, 0));
  auto png = folium_codec::encode_png(std::span(pixels, size), width, height, channels, {6, false, false});
  if (!png) {
    if (png.error().kind == Kind::NoMemory) return std::unexpected(CreateError::of(CreateErrorKind::NoMemory));
    return std::unexpected(png.error().message.empty() ? CreateError::of(CreateErrorKind::PngNotWritten)
                                                       : CreateError::decode(png.error().message));
  }
  return std::move(*png);
}

// Scales a plane of one byte per pixel, rows without padding, to a new size. An empty result means
// a side too large for stb or a failed resize.
std::optional<std::vector<std::uint8_t>> resize_gray(const std::uint8_t* plane, std::uint32_t width,
                                                     std::uint32_t height, std::uint32_t to_width,
                                                     std::uint32_t to_height) {
  const auto max_int = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
  // stb takes the sides as int, so larger ones would turn negative in the casts.
  if (width > max_int || height > max_int || to_width > max_int || to_height > max_int) return std::nullopt;
  std::vector<std::uint8_t> out(std::size_t{to_width} * to_height);
  // The zeros after the sizes are strides and mean tightly packed rows. Linear colour space makes
  // stb blend the byte values as they are, with no gamma step, and clamping repeats the border
  // pixels instead of mixing in something from outside the plane.
  if (!stbir_resize_uint8_generic(plane, static_cast<int>(width), static_cast<int>(height), 0, out.data(),
                                  static_cast<int>(to_width), static_cast<int>(to_height), 0, 1,
                                  STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE,
                                  STBIR_COLORSPACE_LINEAR, nullptr))
    return std::nullopt;
  return out;
}

}  // namespace folium_create::codecs
