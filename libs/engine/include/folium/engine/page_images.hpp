#pragma once
// The pictures placed on a page: which one lies under the pointer, its pixels for the
// clipboard and its own file for copying or saving; the picture inside grouped artwork;
// turning an image file into an image XObject (photos turned upright first).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "folium/create/extract.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/page_image.hpp"
#include "folium/engine/faults.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_engine {

// Why a picture of a page could not be copied or saved. A page and a picture are counted
// from 1; the decoders' and the extractor's own words are data.
enum class PageImageErrorKind : std::uint8_t {
  Unreadable,
  CopyRefused,      // `error`: the security settings' refusal
  NoImage,          // `page`, `image`
  NoObject,
  NoPicture,
  NotBitmap,
  Format,
  ImageUnreadable,
  Empty,
  TooLarge,         // `width`, `height`
  Decode,           // `detail`: the decoder's refusal
  Extract,          // `detail`: the extractor's refusal
};

inline constexpr folium_feature::Templates<PageImageErrorKind, 12> kPageImageTemplates{{
    {PageImageErrorKind::Unreadable, "the document can't be read"},
    folium_feature::carried_row(PageImageErrorKind::CopyRefused),
    {PageImageErrorKind::NoImage, "page {page} has no image {image}"},
    {PageImageErrorKind::NoObject, "the image has no object"},
    {PageImageErrorKind::NoPicture, "this artwork holds no picture"},
    {PageImageErrorKind::NotBitmap,
     "grouped Form artwork is not a bitmap; Save Image As is only available for raster images"},
    {PageImageErrorKind::Format, "the image format is not supported"},
    {PageImageErrorKind::ImageUnreadable, "the image could not be read"},
    {PageImageErrorKind::Empty, "the image is empty"},
    {PageImageErrorKind::TooLarge,
     "the image is too large to copy ({width} \u00d7 {height} pixels); use Save Image As"},
    {PageImageErrorKind::Decode, "{detail}"},
    {PageImageErrorKind::Extract, "{detail}"},
}};
static_assert(folium_feature::in_kind_order(kPageImageTemplates));

class PageImageError
    : public folium_feature::ErrorBase<PageImageError, PageImageErrorKind, kPageImageTemplates> {
 public:
  // Picture `image` of page `page`, both counted from 0, is not there.
  static PageImageError no_image(std::size_t page, std::size_t image) {
    return with(Kind::NoImage, &PageImageError::first_, page, &PageImageError::second_, image);
  }
  static PageImageError too_large(std::uint32_t width, std::uint32_t height) {
    return with(Kind::TooLarge, &PageImageError::first_, width, &PageImageError::second_, height);
  }
  // `kind` is `Decode` or `Extract`.
  static PageImageError with_detail(Kind kind, std::string detail) {
    return with(kind, &PageImageError::detail_, std::move(detail));
  }
  // The decoder could not read the picture off the clipboard.
  static PageImageError decode_failed(folium_create::CreateError error) {
    return with(Kind::Decode, &PageImageError::create_, std::move(error));
  }
  static PageImageError copy_refused() { return PageImageError(Kind::CopyRefused); }
  // The extractor could not write the picture out.
  static PageImageError extract_failed(folium_create::CreateError error) {
    return with(Kind::Extract, &PageImageError::create_, std::move(error));
  }

  folium_feature::Args args(folium_feature::Translate translate) const;

  friend bool operator==(const PageImageError&, const PageImageError&) = default;

 private:
  using ErrorBase::ErrorBase;
  std::uint64_t first_ = 0;
  std::uint64_t second_ = 0;
  std::string detail_;
  // Why the decoder or the extractor refused, when it said so as a kind.
  std::optional<folium_create::CreateError> create_;
};

// Pixels for the clipboard: 8-bit RGBA, row by row.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// The decoder's allocation limit for clipboard pixels, and the most pixels copied.
inline constexpr std::size_t CLIPBOARD_DECODE_LIMIT = 256000000;
inline constexpr std::uint64_t CLIPBOARD_MAX_PIXELS = 64000000;

// The page's placed pictures as the image editor lists them, or its refusal.
std::expected<std::vector<PageImage>, folium_edit::EditError> listed_page_images(const Store& store,
                                                                               std::size_t page);
// The page's placed pictures; empty without an editor or when they cannot be listed.
std::vector<PageImage> page_images(const Document& doc, std::size_t page);
// The topmost picture under the point (user space) that has a bitmap to offer.
std::optional<std::size_t> page_image_at(const Document& doc, std::size_t page, double x,
                                         double y);
std::expected<folium_create::extract::ExportedFile, PageImageError> page_image_copy_file(
    const Document& doc, std::size_t page, std::size_t image);
std::expected<RgbaImage, PageImageError> page_image_rgba(const Document& doc, std::size_t page,
                                                         std::size_t image);
// The clipboard pixels of an image file (JPEG, PNG or GIF), within the clipboard's limits.
std::expected<RgbaImage, PageImageError> clipboard_pixels(std::span<const std::uint8_t> file);
std::expected<folium_create::extract::ExportedFile, PageImageError> page_image_file(
    const Document& doc, std::size_t page, std::size_t image);

namespace copy_image {

// The best (largest) image found so far.
struct Best {
  std::optional<folium_cos::object::ObjRef> ref;
  std::uint64_t area = 0;
};

// The picture inside a form XObject (the largest image, nested forms searched).
std::optional<folium_cos::object::ObjRef> picture_in_form(const Store& store,
                                                          folium_cos::object::ObjRef form);
// A copy of the object's resource dictionary.
std::optional<folium_cos::object::Dict> resources(const Store& store, std::uint32_t num);
void collect(const Store& store, const folium_cos::object::Dict& resources, std::size_t depth,
             std::set<std::pair<std::uint32_t, std::uint16_t>>& visited, Best& best);

}  // namespace copy_image

// "image/jpeg", "image/png", "image/gif" or nothing.
std::optional<std::string> image_content_type(const Buffer& bytes);

// The file as given, or for a turned photo an upright copy (JPEG, quality 92, same density).
Buffer upright_photo(const Buffer& bytes);
// The EXIF orientation of a JPEG file (1 to 8), when it has one.
std::optional<int> jpeg_orientation(const Buffer& bytes);

// Turns an image file into an image XObject of the store.
std::expected<PlacedXObject, folium_create::CreateError> embed_image(Store& store,
                                                                     const std::string& name,
                                                                     const Buffer& bytes);

}  // namespace folium_engine
