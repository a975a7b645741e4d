// The exporter of a source: page text in reading order, page images within the renderer's
// limits, the embedded pictures of chosen pages and their file names.

#include "folium/engine/exporting.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "folium/cos/document.hpp"
#include "folium/model/pages.hpp"
#include "folium/render/text/queries.hpp"

namespace folium_engine::exporting {

namespace {

using folium_render::raster::RenderRequest;
using folium_render::raster::RequestKind;

ExportError page_missing(std::size_t page) {
  return ExportError::of_page(ExportErrorKind::NoPage, page);
}

// The renderer's own words when it gave any, else `fallback`.
ExportError page_failed(std::size_t page, const std::optional<std::string>& message,
                        ExportErrorKind fallback) {
  // An empty message counts as none, so the caller's `fallback` kind is reported instead of a
  // PageFailed with no words in it.
  if (message && !message->empty())
    return ExportError::of_page(ExportErrorKind::PageFailed, page, *message);
  return ExportError::of_page(fallback, page);
}

// Whether the code point is white space in the Unicode sense (White_Space property).
bool unicode_space(char32_t c) {
  // Zero-width characters such as U+200B fall just past the 0x2000 to 0x200A range, so trim_end
  // keeps them.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// `text` without its trailing white space; bytes that do not end a well-formed character
// stay.
std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  // Works backwards one UTF-8 character a round. For text ending in the bytes C2 A0, `start` steps
  // from A0 back to C2, the two bytes decode to U+00A0, and `end` drops by two. An empty or
  // all-blank text ends as an empty view.
  while (end > 0) {
    std::size_t start = end - 1;
    // Steps back over continuation bytes, at most three, so a long run of stray ones cannot pull
    // the scan through the whole text.
    while (start > 0 && end - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t length = end - start;
    char32_t c = 0;
    // The lead byte must announce exactly the length found; a stray continuation byte or a cut-off
    // sequence matches no branch and stops the trimming.
    if (length == 1 && lead < 0x80) {
      c = lead;
    } else if (length == 2 && (lead & 0xE0) == 0xC0) {
      c = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[start + 1]) & 0x3Fu);
    } else if (length == 3 && (lead & 0xF0) == 0xE0) {
      c = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[start + 1]) & 0x3Fu) << 6) |
          (static_cast<unsigned char>(text[start + 2]) & 0x3Fu);
    } else {
      break;  // four-byte characters are never white space
    }
    if (!unicode_space(c)) break;
    end = start;
  }
  return text.substr(0, end);
}

}  // namespace

double kept_dpi(double dpi) {
  // NaN needs its own answer: std::clamp compares false on both sides and would hand it back
  // unchanged. Infinities are clamped to the bounds as usual.
  if (std::isnan(dpi)) return MIN_DPI;
  return std::clamp(dpi, MIN_DPI, MAX_DPI);
}

// Takes the smallest of three scales: the one asked for, the one that fits the longer side, and
// the one that fits the pixel area. A 612 by 792 page at 144 dpi asks for 2.0, or 1224 by 1584
// pixels, and gets 144 back unless a limit is tighter. The limits come after kept_dpi, so a huge
// page can end below MIN_DPI.
double dpi_for_size(double width, double height, double dpi) {
  // Sides that are zero, negative, infinite or NaN become 1, which keeps the divisions below
  // finite and positive.
  const double w = std::isfinite(width) ? std::max(width, 1.0) : 1.0;
  const double h = std::isfinite(height) ? std::max(height, 1.0) : 1.0;
  // Scaling multiplies both sides, so the area grows with the square of the scale; hence the root.
  const double scale = std::min({kept_dpi(dpi) / 72.0, MAX_SIDE_PIXELS / std::max(w, h),
                                 std::sqrt(MAX_PAGE_PIXELS / (w * h))});
  return 72.0 * scale;
}

Exporter Exporter::from_source(ExportSource source) {
  // The renderer keeps oversized requests within its limits instead of refusing them.
  source.render.strict_scale = false;
  // strict_scale has to be set before this line, which moves the render settings into the
  // renderer.
  folium_render::raster::PageRenderer renderer(source.bytes, std::move(source.render));
  return Exporter(std::move(source.page_sizes), std::move(renderer), source.page_count);
}

double Exporter::dpi_used(std::size_t page, double dpi) const {
  // A page without a recorded size gets only the plain dpi bounds, with no limit drawn from its
  // dimensions.
  if (page >= sizes_.size()) return kept_dpi(dpi);
  return dpi_for_size(sizes_[page][0], sizes_[page][1], dpi);
}

std::expected<std::string, ExportError> Exporter::text(std::size_t page) {
  if (page >= page_count_) return std::unexpected(page_missing(page));
  RenderRequest request;
  request.page = page;
  request.kind = RequestKind::Text;
  request.scale = 1.0F;
  const auto rendered = renderer_.render(request);
  // Text that comes along with an error is not used. With neither text nor error the page is
  // reported as NoTextLayer.
  if (rendered.text && !rendered.error) return folium_render::text::plain_text(*rendered.text);
  return std::unexpected(page_failed(page, rendered.error, ExportErrorKind::NoTextLayer));
}

// Fails as a whole on the first page that fails, dropping the text gathered so far. Pages come out
// in the order given, repeats included; an empty list gives an empty string.
std::expected<std::string, ExportError> Exporter::text_of(const std::vector<std::size_t>& pages) {
  std::string out;
  for (std::size_t k = 0; k < pages.size(); ++k) {
    auto page_text = text(pages[k]);
    if (!page_text) return std::unexpected(std::move(page_text.error()));
    // The form feed stands between pages only: pages "A  " and "B" give "A\n\fB\n".
    if (k > 0) out += '\f';
    out += trim_end(*page_text);
    out += '\n';
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, ExportError> Exporter::image(std::size_t page, double dpi,
                                                                      std::uint8_t format,
                                                                      std::uint8_t quality) {
  if (page >= page_count_) return std::unexpected(page_missing(page));
  RenderRequest request;
  request.page = page;
  request.kind = RequestKind::Raster;
  // Scale 1 is 72 dpi, so 144 dpi draws at 2.0. Using dpi_used here keeps the drawn size in step
  // with the dpi reported to callers.
  request.scale = static_cast<float>(dpi_used(page, dpi) / 72.0);
  const auto rendered = renderer_.render(request);
  if (rendered.error)
    return std::unexpected(page_failed(page, rendered.error, ExportErrorKind::NotDrawn));
  const auto bytes = rendered.pixels.bytes();
  // The encoders read four bytes a pixel. The product is widened to size_t first, so large
  // dimensions do not wrap in 32 bits.
  if (rendered.width == 0 || rendered.height == 0 ||
      bytes.size() < std::size_t{rendered.width} * rendered.height * 4)
    return std::unexpected(page_failed(page, std::nullopt, ExportErrorKind::NotDrawn));
  // Any format other than 0 and 1 is written as TIFF. `quality` matters to JPEG alone, where
  // encode_jpeg clamps it to 1 to 100.
  switch (format) {
    case 0: return encode_png(rendered.width, rendered.height, bytes);
    case 1: return encode_jpeg(rendered.width, rendered.height, bytes, quality);
    default: return encode_tiff(rendered.width, rendered.height, bytes);
  }
}

std::expected<ExtractedImages, ExportError> extract_images(const ExportSource& source,
                                                           const std::vector<std::size_t>& pages,
                                                           std::uint32_t min_side) {
  if (!source.bytes) return std::unexpected(ExportError::of(ExportErrorKind::NoBytes));
  std::optional<std::string> password;
  if (source.render.password) password = *source.render.password;
  // Extraction opens a store of its own from the bytes, under its own stream limit, and does not
  // go through an Exporter.
  auto store = folium_cos::document::Document::open_with_stream_limit(source.bytes, password,
                                                                      EXTRACT_STREAM_LIMIT);
  if (!store) return std::unexpected(ExportError::unreadable(store.error()));
  // Must come before the extraction, so that pages written directly inside /Kids are numbered as
  // they are in the session's store.
  folium_model::number_direct_kids(*store);
  auto found = folium_create::extract::extract_images(*store, pages, min_side);
  ExtractedImages out;
  out.images = std::move(found.images);
  // A picture that fails does not fail the call: the rest are returned, with the count of failures
  // and the first one's reason.
  out.left_out = found.failures.size();
  if (!found.failures.empty()) {
    const auto& [page, ref, error] = found.failures.front();
    out.first_left_out = ExportError::picture_failed(page, error);
  }
  return out;
}

// Base "scan", number 7, page index 0 and extension "png" give "scan_Page_1_Image_0007.png".
// Numbers above 9999 simply take more digits.
std::string image_file_name(std::string_view base, std::size_t number,
                            const folium_create::extract::ExtractedImage& image) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04zu", number);
  return std::string(base) + "_Page_" + std::to_string(image.page + 1) + "_Image_" + digits + "." +
         image.extension;
}

}  // namespace folium_engine::exporting
