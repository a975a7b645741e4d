#pragma once
// A photo of a signature on paper turned into a picture signature: the photo read and
// bounded, a frame proposed around the handwriting, quarter turns, and the ink inside a
// frame lifted off the paper into one flat colour over full transparency.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "folium/engine/signature_image.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_engine::signature_scan {

using signature_image::SignatureImage;
using signature_image::SignatureImageError;

enum class ScanErrorKind : std::uint8_t {
  Unsupported,
  TooLarge,
  NoSignature,
  Read,    // `error`: the system's reason
  Decode,  // `error`: the codec's own words
  Image,   // the picture's own error, said by its template
  NotReduced,
};

inline constexpr folium_feature::Templates<ScanErrorKind, 7> kScanTemplates{{
    {ScanErrorKind::Unsupported, "Choose a PNG or JPEG photo."},
    {ScanErrorKind::TooLarge,
     "Choose a photo smaller than 4 MiB and 32 megapixels (at most 8192 pixels per side)."},
    {ScanErrorKind::NoSignature,
     "No signature was found in the frame. Move the frame over the signature or raise the ink "
     "sensitivity."},
    {ScanErrorKind::Read, "Couldn't read the photo: {error}"},
    {ScanErrorKind::Decode, "Couldn't decode the photo: {error}"},
    folium_feature::carried_row(ScanErrorKind::Image),
    {ScanErrorKind::NotReduced, "Couldn't decode the photo: the picture can't be reduced"},
}};
static_assert(folium_feature::in_kind_order(kScanTemplates));

class ScanError : public folium_feature::ErrorBase<ScanError, ScanErrorKind, kScanTemplates> {
 public:
  static ScanError unsupported() { return of(Kind::Unsupported); }
  static ScanError too_large() { return of(Kind::TooLarge); }
  static ScanError no_signature() { return of(Kind::NoSignature); }
  // The scanned signature could not be scaled down to the size a picture keeps.
  static ScanError not_reduced() { return of(Kind::NotReduced); }
  static ScanError read(std::string error) {
    return with(Kind::Read, &ScanError::detail_, std::move(error));
  }
  static ScanError decode(std::string error) {
    return with(Kind::Decode, &ScanError::detail_, std::move(error));
  }
  static ScanError image(SignatureImageError error) {
    return with(Kind::Image, &ScanError::image_, std::move(error));
  }

  const std::string& detail() const { return detail_; }
  // The picture's own error for Image.
  const std::optional<SignatureImageError>& image_error() const { return image_; }
  // The detail as data, or the picture's error said through `translate`.
  folium_feature::Args args(folium_feature::Translate translate) const {
    if (kind() == Kind::Image)
      return {{"error", folium_feature::said(image_, translate)}};
    if (kind() != Kind::Read && kind() != Kind::Decode) return {};
    return {{"error", folium_feature::data(detail_)}};
  }
  friend bool operator==(const ScanError&, const ScanError&) = default;

 private:
  std::string detail_;
  std::optional<SignatureImageError> image_;
};

// A frame in photo pixels: left, top, size.
struct PhotoRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Moved, and shrunk only when larger than the photo, to lie inside a width × height photo.
  PhotoRect clamped(std::uint32_t photo_width, std::uint32_t photo_height) const;
  friend bool operator==(const PhotoRect&, const PhotoRect&) = default;
};

struct InkOptions {
  std::optional<std::uint32_t> background_radius;
  bool drop_specks = false;
  std::uint8_t sensitivity = 50;  // 0 to 100; above acts as 100
};

struct InkBounds {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const InkBounds&, const InkBounds&) = default;
};

struct InkMap {
  std::optional<InkBounds> bounds;
  std::vector<std::uint8_t> alpha;  // one a pixel: 0 paper, 255 full ink
};

// An RGB picture, 3 bytes a pixel, rows top to bottom.
struct Rgb {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// 8-bit RGBA, 4 bytes a pixel.
struct Thumbnail {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// The photo as 8-bit RGB; copies share its pixels, which `turn` replaces.
class SignaturePhoto {
 public:
  static std::expected<SignaturePhoto, ScanError> from_bytes(std::span<const std::uint8_t> bytes);
  // A photo of these pixels (width × height × 3 bytes); nothing when they don't match.
  static std::optional<SignaturePhoto> from_rgb(Rgb rgb);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::span<const std::uint8_t> pixels() const {
    return pixels_ ? std::span<const std::uint8_t>(*pixels_) : std::span<const std::uint8_t>();
  }

  std::optional<PhotoRect> detect() const;
  // The frame to start with: the one detected (the photo turned when it is more than twice
  // as tall as wide), else the middle band.
  PhotoRect auto_frame();
  // A quarter turn, counter-clockwise or clockwise, with the frame carried along.
  PhotoRect turn(bool counter_clockwise, PhotoRect frame);
  std::expected<SignatureImage, ScanError> scan(PhotoRect frame, std::uint8_t sensitivity,
                                                std::uint32_t size) const;
  Thumbnail thumbnail(std::uint32_t size) const;

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> pixels_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

// ---- The filters' sizes ----

// The paper estimate's radius for a width × height picture when none is given (at least 4).
std::uint32_t background_radius(std::size_t width, std::size_t height);
// The fewest strong pixels of a component that is kept when specks are dropped.
std::size_t speck_minimum(std::size_t width, std::size_t height);
// How far `detect` grows the strokes so that one signature's pieces join.
std::size_t join_radius(std::size_t width, std::size_t height);
// The paper radius of a scan: 1.2 % of the photo's longer side in crop pixels.
std::uint32_t scan_radius(std::uint32_t crop_width, std::uint32_t frame_width,
                          std::uint32_t photo_width, std::uint32_t photo_height);

// ---- Pixel functions ----

std::vector<std::uint8_t> luminance(std::span<const std::uint8_t> rgb);
// The frame's crop (clamped to the picture) scaled down, never up, to at most `max_side`.
Rgb scaled(const Rgb& image, PhotoRect frame, std::uint32_t max_side);
void box_blur(std::span<float> values, std::size_t width, std::size_t height, std::size_t radius);
// Running minimum (`maximum` false) or maximum over i − radius .. i + radius, the end samples
// repeated; constant work a sample whatever the radius.
void sliding_extremum(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst,
                      std::size_t radius, bool maximum);
void square_filter(std::span<std::uint8_t> grid, std::size_t width, std::size_t height,
                   std::size_t radius, bool maximum);
// One label a pixel (0 background, then 1, 2 … in raster order of discovery) of the
// 8-connected regions of the nonzero pixels, and the number of labels.
std::pair<std::vector<std::uint32_t>, std::uint32_t> label_components(
    std::span<const std::uint8_t> mask, std::size_t width, std::size_t height);
InkMap extract_ink(std::span<const std::uint8_t> grey, std::size_t width, std::size_t height,
                   const InkOptions& options);

}  // namespace folium_engine::signature_scan
