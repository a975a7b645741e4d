// Picture signatures: bounded decoding (every limit checked before the allocation it
// guards), RGBA normalising, PNG encoding, white-background removal and placement.

#include "folium/engine/signature_image.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "folium/codec/jpeg.hpp"
#include "folium/codec/png.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/image_codecs.hpp"
#include "signature_resize.hpp"

namespace folium_engine::signature_image {
namespace {

// Turns the bytes of a PNG or JPEG, or ready RGBA pixels, into a SignatureImage that holds the
// same picture twice: as an encoded PNG and as raw RGBA. Bytes pass through decode_source, which
// picks the decoder and reduces the result to the kept limits, then rgba_of, then from_rgba, which
// builds the object. remove_white_background sends its edited pixels through that same path again
// and leaves the original picture as it was. rect and edit work on a finished picture: the first
// sizes it for a page, the second wraps that rectangle and the PNG in a stamp edit.
constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

enum class Format { Png, Jpeg, Other };

// Judges by the leading bytes alone. The length tests come first because a shorter span must not
// be read; an input too short for either signature ends as Other, which decode_source reports as
// unsupported.
Format format_of(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), PNG_SIGNATURE, 8) == 0) return Format::Png;
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    return Format::Jpeg;
  return Format::Other;
}

// ---- PNG ----

std::expected<Decoded, SignatureImageError> decode_png(std::span<const std::uint8_t> bytes) {
  using Kind = folium_codec::CodecErrorKind;
  auto png = folium_codec::decode_png(bytes, {MAX_DECODE_SIDE, MAX_DECODED_PIXELS, MAX_DECODE_MEMORY},
                                      MAX_DECODE_MEMORY);
  // Codec failures are sorted so that the caller can tell a picture over the limits from a lack of
  // memory; what remains is a decode error that carries the codec's own message.
  if (!png) {
    switch (png.error().kind) {
      case Kind::TooLarge:
      case Kind::CodecLimit: return std::unexpected(SignatureImageError::too_large());
      case Kind::NotStarted:
      case Kind::NoMemory: return std::unexpected(SignatureImageError::of(SignatureImageErrorKind::OutOfMemory));
      default: return std::unexpected(SignatureImageError::decode(png.error().message));
    }
  }
  return Decoded{png->width, png->height, png->channels, std::move(png->samples)};
}

// ---- JPEG ----

std::expected<Decoded, SignatureImageError> decode_jpeg(std::span<const std::uint8_t> bytes) {
  using Kind = folium_codec::CodecErrorKind;
  auto jpeg = folium_codec::decode_jpeg(bytes, folium_codec::JpegSamples::Stored,
                                        {MAX_DECODE_SIDE, MAX_DECODED_PIXELS, MAX_DECODE_MEMORY},
                                        static_cast<long>(MAX_DECODE_MEMORY));
  if (!jpeg) {
    // Unlike the PNG branch, running out of memory counts here as a picture that is too large, not
    // as OutOfMemory.
    if (jpeg.error().kind == Kind::TooLarge || jpeg.error().kind == Kind::NoMemory)
      return std::unexpected(SignatureImageError::too_large());
    return std::unexpected(SignatureImageError::decode(jpeg.error().message));
  }
  Decoded out{jpeg->width, jpeg->height, jpeg->components, std::move(jpeg->samples)};
  // Samples come out as stored, so the orientation tag has to be applied here. Value 1 means
  // upright and needs no work. Values 5 to 8 swap the sides, which is why width and height are
  // taken back from the turned raster and not kept from the JPEG header.
  if (const auto orientation = codecs::read_jpeg_info(bytes).orientation;
      orientation && *orientation >= 2 && *orientation <= 8) {
    codecs::Raster raster{out.width, out.height, out.channels, std::move(out.samples)};
    raster = codecs::orient(raster, *orientation);
    out = Decoded{raster.width, raster.height, raster.components, std::move(raster.samples)};
  }
  return out;
}

// Widens 1, 2 or 3 channels to RGBA: grey is repeated into the three colours, and alpha is 255
// unless the source has its own. Four channels are returned as they are; a count outside 1 to 4
// would be read as three.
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
  // Encoding has to come before the pixels are moved into their buffer, since it reads them. It
  // also checks that their length fits the size, so no image is built from a mismatched buffer.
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
  // The scale that satisfies both limits, the pixel count and the longer side. The square root is
  // there because scaling both sides by f scales the pixel count by f squared. At 1 or more the
  // picture already fits and is never enlarged.
  const double f = std::min(std::sqrt(static_cast<double>(MAX_KEPT_PIXELS) / (w * h)),
                            static_cast<double>(MAX_KEPT_SIDE) / std::max(w, h));
  if (f >= 1) return decoded;
  // The box is rounded down, then the picture is fitted into it again to keep its proportions.
  // With f = 0.5, 3001 x 1001 gives a box of 1500 x 500, r = 500 / 1001 and a result of 1499 x
  // 500. As w * r never exceeds bw, the final rounding can't step outside the box.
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
  // The encoder gets no separate row length, so the buffer must hold exactly four bytes a pixel.
  // Checking here covers from_pixels too, which tests only the sides.
  if (width == 0 || height == 0 || rgba.size() != std::size_t{width} * height * 4)
    return std::unexpected(SignatureImageError::of(Kind::SizeMismatch));
  auto png = folium_codec::encode_png(rgba, width, height, 4, {1, true, false});
  if (!png) {
    const auto kind = png.error().kind;
    if (kind == folium_codec::CodecErrorKind::NotStarted || kind == folium_codec::CodecErrorKind::NoMemory)
      return std::unexpected(SignatureImageError::of(Kind::OutOfMemory));
    return std::unexpected(SignatureImageError::decode(png.error().message));
  }
  return std::move(*png);
}

// Oversized pictures are reduced on the way by decode_source, so the kept limits need no second
// check here; only the size of the resulting PNG can still fail in from_rgba.
std::expected<SignatureImage, SignatureImageError> SignatureImage::from_bytes(
    std::span<const std::uint8_t> bytes) {
  auto decoded = decode_source(bytes);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return from_rgba(rgba_of(*decoded), decoded->width, decoded->height);
}

std::expected<SignatureImage, SignatureImageError> SignatureImage::from_pixels(
    std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height) {
  // Ready pixels over the limits are refused, not reduced, so a caller has to shrink them first.
  // The product is taken in 64 bits because two 32-bit sides could overflow.
  if (width == 0 || height == 0 || width > MAX_KEPT_SIDE || height > MAX_KEPT_SIDE ||
      std::uint64_t{width} * height > MAX_KEPT_PIXELS)
    return std::unexpected(SignatureImageError::too_large());
  return from_rgba(std::move(rgba), width, height);
}

// Takes over the stream: it is closed here whether the read worked or not, so the caller must not
// close it again.
std::expected<SignatureImage, SignatureImageError> SignatureImage::read(std::FILE* file) {
  if (!file) return std::unexpected(SignatureImageError::read(std::strerror(EBADF)));
  // One byte more than allowed is asked for. A file over the limit fills the buffer and is then
  // refused by its length in decode_source, without the rest being read.
  std::vector<std::uint8_t> bytes(MAX_INPUT_BYTES + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool failed = std::ferror(file) != 0;
  // Kept before fclose, which may change errno. A failed stream with errno at 0 is reported as
  // EIO.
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
  // At least 1, so that a softness of 0 gives a hard edge and not a division by zero.
  const float soft = std::max<float>(softness, 1);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    // The darkest channel decides, so a strong colour such as (255, 255, 0) is not taken for
    // white. With white_level 240 and softness 20, a minimum of 240 or more clears the pixel, 220
    // or less leaves it alone, and 230 gives k = 0.5, turning alpha 255 into 128. Multiplying
    // keeps transparency that was already there.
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
  // Fits the picture into 150 wide and 24 or 32 high with its proportions kept; small pictures are
  // enlarged as well. A signature of 600 x 200 gets s = min(0.25, 0.16) and becomes 96 x 32.
  const double s = std::min(150.0 / width, bound / height);
  const double w = width * s, h = height * s;
  if (!std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
  // The point is the middle of the picture's left edge as the reader sees the turned page, so the
  // direction in which the picture extends follows the rotation. For 96 x 32 at (100, 200), no
  // rotation gives {100, 184, 196, 216} and 90 gives {84, 200, 116, 296}. The lower corner comes
  // first in each case.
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
  // No edit is made when rect finds no usable place. The result only describes the change; the
  // document is not touched here.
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
