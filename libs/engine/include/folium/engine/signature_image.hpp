#pragma once
// Picture signatures and initials: a small PNG or JPEG checked against fixed limits, kept
// as 8-bit RGBA both encoded and decoded, with its white paper made transparent on request,
// its place on a page and the edit that puts it there.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/render/inspect/page_info.hpp"

namespace folium_engine {
struct Edit;
}  // namespace folium_engine

namespace folium_engine::signature_image {

// Shared, read-only bytes: copies of a picture and the edits made from it hold one buffer.
using Pixels = folium_cos::bytes::Buffer;

// The limits, all inclusive.
inline constexpr std::size_t MAX_INPUT_BYTES = 4194304;
inline constexpr std::uint32_t MAX_DECODE_SIDE = 8192;
inline constexpr std::size_t MAX_DECODE_MEMORY = 134217728;
inline constexpr std::uint64_t MAX_DECODED_PIXELS = 33554432;
inline constexpr std::uint64_t MAX_KEPT_PIXELS = 4194304;
inline constexpr std::uint32_t MAX_KEPT_SIDE = 4096;
inline constexpr std::size_t MAX_PNG_BYTES = 4194304;

enum class SignatureImageErrorKind : std::uint8_t {
  Unsupported,
  TooLarge,
  TooLargeToPreview,
  Read,    // `error`: the system's reason
  Decode,  // `error`: the codec's own words
  OutOfMemory,
  SizeMismatch,
  NoPixels,
  NotReduced,
};

inline constexpr folium_feature::Templates<SignatureImageErrorKind, 9> kSignatureImageTemplates{{
    {SignatureImageErrorKind::Unsupported, "Choose a PNG or JPEG image."},
    {SignatureImageErrorKind::TooLarge,
     "Choose an image smaller than 4 MiB and 32 megapixels (at most 8192 pixels per side)."},
    {SignatureImageErrorKind::TooLargeToPreview,
     "This signature image is larger than 4 megapixels (or 4096 pixels per side), so it can't be "
     "previewed."},
    {SignatureImageErrorKind::Read, "Couldn't read the signature image: {error}"},
    {SignatureImageErrorKind::Decode, "Couldn't decode the signature image: {error}"},
    {SignatureImageErrorKind::OutOfMemory, "Couldn't decode the signature image: out of memory"},
    {SignatureImageErrorKind::SizeMismatch,
     "Couldn't decode the signature image: the pixels don't match the picture's size"},
    {SignatureImageErrorKind::NoPixels, "Couldn't decode the signature image: the picture holds no pixels"},
    {SignatureImageErrorKind::NotReduced,
     "Couldn't decode the signature image: the picture can't be reduced"},
}};
static_assert(folium_feature::in_kind_order(kSignatureImageTemplates));

class SignatureImageError
    : public folium_feature::ErrorBase<SignatureImageError, SignatureImageErrorKind,
                                       kSignatureImageTemplates> {
 public:
  SignatureImageError() = default;
  static SignatureImageError unsupported() { return {Kind::Unsupported, {}}; }
  static SignatureImageError too_large() { return {Kind::TooLarge, {}}; }
  static SignatureImageError too_large_to_preview() { return {Kind::TooLargeToPreview, {}}; }
  static SignatureImageError read(std::string error) { return {Kind::Read, std::move(error)}; }
  static SignatureImageError decode(std::string error) { return {Kind::Decode, std::move(error)}; }

  // The system's or the codecs' own text for Read and Decode; empty otherwise.
  const std::string& detail() const { return detail_; }
  // The English template, with "{error}" standing for `detail`.
  std::string_view text() const { return folium_feature::template_of(templates, kind()); }
  // The detail, shown as data.
  folium_feature::Args args(folium_feature::Translate) const {
    if (kind() != Kind::Read && kind() != Kind::Decode) return {};
    return {{"error", folium_feature::data(detail_)}};
  }
  friend bool operator==(const SignatureImageError&, const SignatureImageError&) = default;

 private:
  SignatureImageError(Kind kind, std::string detail)
      : ErrorBase(kind), detail_(std::move(detail)) {}
  std::string detail_;
};

// A decoded picture in the file's own layout: `channels` 8-bit samples a pixel (1 grey,
// 2 grey and alpha, 3 RGB, 4 RGBA), rows top to bottom.
struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 4;
  std::vector<std::uint8_t> samples;
};

// The shared decoder of pictures and photos: the format by its first bytes, the decoder
// limits, the pixel count checked before the pixels are decoded, the EXIF orientation
// applied, and pictures above the kept limits reduced by area averaging.
std::expected<Decoded, SignatureImageError> decode_source(std::span<const std::uint8_t> bytes);

// 8-bit RGBA pixels (straight alpha) as a PNG with fast compression; the codec's words on
// failure are data of `Decode`.
std::expected<std::vector<std::uint8_t>, SignatureImageError> encode_rgba_png(
    std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);

struct SignatureImage {
  Pixels png;
  Pixels rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  static std::expected<SignatureImage, SignatureImageError> from_bytes(
      std::span<const std::uint8_t> bytes);
  // A picture of 8-bit RGBA pixels within the kept limits, its PNG encoded once: the
  // same picture as `from_bytes` of that PNG, without decoding it again.
  static std::expected<SignatureImage, SignatureImageError> from_pixels(
      std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);
  // Reads at most one byte more than the input limit from `file`, which it closes.
  static std::expected<SignatureImage, SignatureImageError> read(std::FILE* file);

  // A copy whose pixels fade out from `softness` levels below `white_level` (by their
  // darkest channel) to fully transparent at it.
  std::expected<SignatureImage, SignatureImageError> remove_white_background(
      std::uint8_t white_level, std::uint8_t softness) const;

  // Where the picture goes with its left edge's middle at (x, y) as the page is shown:
  // fitted into 150 x 32 points (150 x 24 for initials). Nothing for a point that is not
  // finite.
  std::optional<std::array<double, 4>> rect(const folium_render::inspect::PageInfo& page, double x,
                                            double y, bool initials) const;
  // The batch that adds the picture there as a stamp.
  std::optional<Edit> edit(std::size_t page_index, const folium_render::inspect::PageInfo& page,
                           double x, double y, bool initials, const std::string& author) const;
};

}  // namespace folium_engine::signature_image
