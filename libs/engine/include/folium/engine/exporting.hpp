#pragma once
// Turning an open document into files of other kinds off the user interface's thread: the
// self-contained source a worker takes along (page sizes, render settings, the shared
// bytes), the exporter it makes of it that draws and reads one page at a time, the image
// encoders, and the embedded pictures of chosen pages with the names they are written under.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/error.hpp"
#include "folium/create/extract.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/render/raster/config.hpp"
#include "folium/render/raster/renderer.hpp"

namespace folium_engine::exporting {

// Why a page, a picture or an image could not be exported. A page is counted from 1; the
// renderer's, the object layer's and the encoders' own words are data.
enum class ExportErrorKind : std::uint8_t {
  NoPage,       // `page`
  PageFailed,   // `page`, `detail`: the renderer's or the extractor's words
  NoTextLayer,  // `page`
  NotDrawn,     // `page`
  NoBytes,
  Unreadable,   // `cos`
  EmptyImage,
  ShortImage,
  Encoder,      // `detail`
};

inline constexpr folium_feature::Templates<ExportErrorKind, 9> kExportTemplates{{
    {ExportErrorKind::NoPage, "page {page} does not exist"},
    {ExportErrorKind::PageFailed, "page {page}: {detail}"},
    {ExportErrorKind::NoTextLayer, "page {page}: no text layer"},
    {ExportErrorKind::NotDrawn, "page {page}: not drawn"},
    {ExportErrorKind::NoBytes, "the document has no bytes"},
    folium_feature::carried_row(ExportErrorKind::Unreadable),
    {ExportErrorKind::EmptyImage, "the image is empty"},
    {ExportErrorKind::ShortImage, "the image has fewer pixels than its size"},
    {ExportErrorKind::Encoder, "{detail}"},
}};
static_assert(folium_feature::in_kind_order(kExportTemplates));

class ExportError
    : public folium_feature::ErrorBase<ExportError, ExportErrorKind, kExportTemplates> {
 public:
  // A kind without values, or one of a page (`page` counted from 0).
  static ExportError of_page(Kind kind, std::size_t page, std::string detail = {}) {
    return with(kind, &ExportError::page_, page, &ExportError::detail_, std::move(detail));
  }
  // The picture of page `page` that the extractor could not write out, and why.
  static ExportError picture_failed(std::size_t page, folium_create::CreateError error) {
    return with(Kind::PageFailed, &ExportError::page_, page, &ExportError::create_,
                std::move(error));
  }
  static ExportError encoder(std::string detail) {
    return with(Kind::Encoder, &ExportError::detail_, std::move(detail));
  }
  // An encoder of the creation library refused, and why.
  static ExportError encoder(folium_create::CreateError error) {
    return with(Kind::Encoder, &ExportError::create_, std::move(error));
  }
  static ExportError unreadable(folium_cos::CosError error) {
    return with(Kind::Unreadable, &ExportError::cos_, std::move(error));
  }

  // The page counted from 0, for the kinds of a page.
  std::size_t page() const { return page_; }
  folium_feature::Args args(folium_feature::Translate translate) const {
    folium_feature::Args out;
    switch (kind()) {
      case Kind::NoPage:
      case Kind::NoTextLayer:
      case Kind::NotDrawn:
        out.push_back({"page", folium_feature::number(page_ + 1)});
        break;
      case Kind::PageFailed:
        out.push_back({"page", folium_feature::number(page_ + 1)});
        out.push_back({"detail", folium_feature::said_or_data(create_, translate, detail_)});
        break;
      case Kind::Encoder:
        out.push_back({"detail", folium_feature::said_or_data(create_, translate, detail_)});
        break;
      case Kind::Unreadable:
        if (cos_) out.push_back({"error", folium_feature::say(*cos_, translate)});
        break;
      case Kind::NoBytes:
      case Kind::EmptyImage:
      case Kind::ShortImage:
        break;
    }
    return out;
  }

  friend bool operator==(const ExportError&, const ExportError&) = default;

 private:
  using ErrorBase::ErrorBase;
  std::size_t page_ = 0;
  std::string detail_;
  std::optional<folium_cos::CosError> cos_;
  std::optional<folium_create::CreateError> create_;
};

// What a worker needs to draw, read and extract the pages without the open document.
struct ExportSource {
  // Per page its displayed width and height in points, in page order.
  std::vector<std::array<float, 2>> page_sizes;
  folium_render::raster::RenderConfig render;
  // The bytes the pages are drawn from, shared with the document.
  folium_cos::bytes::Buffer bytes;
  std::size_t page_count = 0;
};

// The range a requested resolution is kept in, and the page-image limits of the renderer.
inline constexpr double MIN_DPI = 18;
inline constexpr double MAX_DPI = 1200;
inline constexpr double MAX_SIDE_PIXELS = 8192;
inline constexpr double MAX_PAGE_PIXELS = 64'000'000;
// The most decoded bytes one stream may give while pictures are extracted.
inline constexpr std::uint64_t EXTRACT_STREAM_LIMIT = 1073741824;

// The requested resolution kept between MIN_DPI and MAX_DPI (a NaN becomes MIN_DPI).
double kept_dpi(double dpi);
// The resolution a page of this displayed size is drawn at when `dpi` is asked for.
double dpi_for_size(double width, double height, double dpi);

// Page images: PNG, JPEG or TIFF by the format index (any value above 1 is TIFF).
enum class ImageFormat : std::uint8_t { Png = 0, Jpeg = 1, Tiff = 2 };

// Draws and reads the pages of one source; owned by one thread.
class Exporter {
 public:
  static Exporter from_source(ExportSource source);

  // The page's text in reading order, or why there is none.
  std::expected<std::string, ExportError> text(std::size_t page);
  // The pages' texts, each without trailing white space and ended by a line feed, a form
  // feed before every page but the first; the first failing page ends it.
  std::expected<std::string, ExportError> text_of(const std::vector<std::size_t>& pages);
  // The page drawn at `dpi` (kept within the limits) and encoded as `format`.
  std::expected<std::vector<std::uint8_t>, ExportError> image(std::size_t page, double dpi,
                                                              std::uint8_t format,
                                                              std::uint8_t quality);
  // The resolution the page is actually drawn at; the kept resolution past the last page.
  double dpi_used(std::size_t page, double dpi) const;
  std::size_t page_count() const { return page_count_; }

 private:
  Exporter(std::vector<std::array<float, 2>> sizes, folium_render::raster::PageRenderer renderer,
           std::size_t count)
      : sizes_(std::move(sizes)), renderer_(std::move(renderer)), page_count_(count) {}
  std::vector<std::array<float, 2>> sizes_;
  folium_render::raster::PageRenderer renderer_;
  std::size_t page_count_ = 0;
};

// Encoders of premultiplied 8-bit RGBA pixels, row by row.
// PNG: straight alpha, 8-bit RGBA (colour type 6).
std::expected<std::vector<std::uint8_t>, ExportError> encode_png(std::uint32_t width,
                                                                 std::uint32_t height,
                                                                 std::span<const std::uint8_t> rgba);
// PNG of 8-bit grey samples, one a pixel (colour type 0), compressed for speed.
std::expected<std::vector<std::uint8_t>, ExportError> encode_grey_png(
    std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> grey);
// JPEG: laid over white; quality 0 is 1 and above 100 is 100.
std::expected<std::vector<std::uint8_t>, ExportError> encode_jpeg(
    std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba,
    std::uint8_t quality);
// TIFF: laid over white, uncompressed 8-bit RGB, little-endian, resolution 1/1 with no unit.
std::expected<std::vector<std::uint8_t>, ExportError> encode_tiff(std::uint32_t width,
                                                                  std::uint32_t height,
                                                                  std::span<const std::uint8_t> rgba);

// The pictures of chosen pages that can be written out, and how many were left out.
struct ExtractedImages {
  std::vector<folium_create::extract::ExtractedImage> images;
  std::size_t left_out = 0;
  // What went wrong with the first picture left out, naming its page.
  std::optional<ExportError> first_left_out;
};
// Every picture of the pages once whose sides are at least 1 pixel and whose smaller side
// is at least `min_side`; fails only when the document cannot be read.
std::expected<ExtractedImages, ExportError> extract_images(const ExportSource& source,
                                                           const std::vector<std::size_t>& pages,
                                                           std::uint32_t min_side);
// "{base}_Page_{page}_Image_{number:04}.{extension}", the page counted from 1.
std::string image_file_name(std::string_view base, std::size_t number,
                            const folium_create::extract::ExtractedImage& image);

}  // namespace folium_engine::exporting
