// The pictures of a page as the user interface offers them, the picture inside grouped
// artwork, and embedding image files (photos turned upright first).

#include "folium/engine/page_images.hpp"

#include <cmath>
#include <limits>

#include "folium/create/images.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/edit/images.hpp"
#include "folium/engine/image_codecs.hpp"
#include "folium/engine/permissions.hpp"

namespace folium_engine {
namespace {

using namespace folium_cos::object;
using folium_create::extract::ExportedFile;

// The deepest level of nested forms still searched. The outermost form's resources count as depth
// 0, so depths 0 to 12 are read and 13 is turned away.
constexpr std::size_t MAX_FORM_DEPTH = 12;
constexpr std::size_t ORIENTATION_DECODE_LIMIT = 536870912;
// Largest photo that upright_photo will turn, bound included: 8192 by 8192 pixels is exactly this
// many and still passes.
constexpr std::uint64_t ORIENTATION_MAX_PIXELS = 67108864;

// A null buffer becomes an empty span, which media_type answers with no type. The span only
// borrows, so the buffer must outlive it.
std::span<const std::uint8_t> span_of(const Buffer& bytes) {
  if (!bytes) return {};
  return {bytes->data(), bytes->size()};
}

// The media type from the first bytes: JPEG, PNG or GIF.
std::optional<std::string> media_type(std::span<const std::uint8_t> b) {
  if (b.size() < 2) return std::nullopt;
  if (b[0] == 0xFF && b[1] == 0xD8) return "image/jpeg";
  static constexpr std::uint8_t PNG[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // The length test has to come first, since std::equal reads eight bytes from b without checking
  // its end.
  if (b.size() >= 8 && std::equal(PNG, PNG + 8, b.begin())) return "image/png";
  if (b.size() >= 6) {
    const std::string_view head(reinterpret_cast<const char*>(b.data()), 6);
    if (head == "GIF87a" || head == "GIF89a") return "image/gif";
  }
  return std::nullopt;
}

// Copying content out of a document opened without its owner password needs bit 0x10.
bool copy_refused(const Document& doc) {
  // Reads doc.editor unchecked, so callers must have tested it. A document with no security
  // handler, or whose handler isn't restricted, is never refused.
  const auto& handler = doc.editor->store.security;
  return handler && handler->restricted() &&
         (static_cast<std::uint32_t>(handler->permissions()) & PERMIT_COPY) == 0;
}

// The picture's file as the extractor writes it, or its own words for why not.
std::expected<ExportedFile, PageImageError> extracted(
    std::expected<ExportedFile, folium_create::CreateError> file) {
  if (!file) return std::unexpected(PageImageError::extract_failed(std::move(file.error())));
  return std::move(*file);
}

std::optional<Dict> dict_of(const Store& store, const folium_cos::object::Object& obj) {
  return store.dict(obj);
}

// Without a visible part, bbox keeps its default and visible is false, so readers should test
// visible before using bbox. The record is moved into the shared pointer last, because the lines
// above still read it.
PageImage listed_image(folium_edit::images::PageImage record) {
  PageImage p;
  if (record.visible)
    p.bbox = {record.visible->x0, record.visible->y0, record.visible->x1, record.visible->y1};
  p.visible = record.visible.has_value();
  p.placement = {record.bounds.x0, record.bounds.y0, record.bounds.x1, record.bounds.y1};
  p.object = record.object;
  p.in_form = record.form;
  p.record = std::make_shared<const folium_edit::images::PageImage>(std::move(record));
  return p;
}

}  // namespace

// Keeps the order of the underlying list. A position in this list is the image number that the
// other functions here take and return, so filtering or sorting it would make them point at
// different pictures.
std::expected<std::vector<PageImage>, folium_edit::EditError> listed_page_images(const Store& store,
                                                                               std::size_t page) {
  auto listed = folium_edit::images::page_images(store, page);
  if (!listed) return std::unexpected(std::move(listed.error()));
  std::vector<PageImage> out;
  out.reserve(listed->size());
  for (auto& record : *listed) out.push_back(listed_image(std::move(record)));
  return out;
}

// What first_ and second_ hold depends on the kind: page and image for NoImage, width and height
// for TooLarge. The first pair counts from zero and is raised by one for the reader, so page 0,
// image 2 is shown as page 1, image 3.
folium_feature::Args PageImageError::args(folium_feature::Translate translate) const {
  switch (kind()) {
    case Kind::CopyRefused:
      return {folium_feature::carried_arg(EditError::not_permitted("copying text and images"),
                                          translate)};
    case Kind::NoImage:
      return {{"page", folium_feature::number(first_ + 1)},
              {"image", folium_feature::number(second_ + 1)}};
    case Kind::TooLarge:
      return {{"width", folium_feature::number(first_)}, {"height", folium_feature::number(second_)}};
    case Kind::Decode:
    case Kind::Extract:
      return {{"detail", folium_feature::said_or_data(create_, translate, detail_)}};
    default:
      return {};
  }
}

namespace copy_image {

// Accepts a plain dictionary or a stream, whose dictionary is then used. Anything missing or of
// the wrong type gives nullopt, which callers treat as nothing to search. The result is a copy,
// since the resolved object ends with this call.
std::optional<Dict> resources(const Store& store, std::uint32_t num) {
  const auto obj = store.get(num);
  if (!obj || obj->is_null()) return std::nullopt;
  const Dict* d = obj->as_dict();
  if (!d) {
    if (const auto* s = obj->as_stream()) d = &s->dict;
  }
  if (!d) return std::nullopt;
  const auto* entry = d->get("Resources");
  if (!entry) return std::nullopt;
  const auto resolved = store.resolve(*entry);
  if (!resolved || !resolved->as_dict()) return std::nullopt;
  return *resolved->as_dict();
}

// Walks the XObject entries depth first, going into forms and keeping in best the image with the
// most pixels. Size is the declared Width times Height, not the area drawn on the page.
void collect(const Store& store, const Dict& res, std::size_t depth,
             std::set<std::pair<std::uint32_t, std::uint16_t>>& visited, Best& best) {
  if (depth > MAX_FORM_DEPTH) return;
  const auto* xobjects_entry = res.get("XObject");
  if (!xobjects_entry) return;
  const auto xobjects = store.resolve(*xobjects_entry);
  const Dict* xobjects_dict = xobjects ? xobjects->as_dict() : nullptr;
  if (!xobjects_dict) return;
  for (const auto& [key, value] : *xobjects_dict) {
    const auto ref = value.as_ref();
    // The visited set is shared by the whole walk, so forms that refer to each other can't loop
    // and one used in several places is searched once. Values that aren't references are skipped.
    if (!ref || !visited.insert({ref->num, ref->gen}).second) continue;
    const auto dict = dict_of(store, value);
    if (!dict) continue;
    const auto subtype = dict->name("Subtype");
    if (subtype == std::optional<std::string_view>("Form")) {
      if (auto inner = resources(store, ref->num)) collect(store, *inner, depth + 1, visited, best);
    } else if (subtype == std::optional<std::string_view>("Image")) {
      const auto width = dict->integer("Width");
      const auto height = dict->integer("Height");
      if (!width || !height || *height < 0) continue;
      // A negative width counts as zero, which makes the area zero and so never the best; a
      // negative height was already skipped above.
      const std::uint64_t w = *width < 0 ? 0 : static_cast<std::uint64_t>(*width);
      const std::uint64_t h = static_cast<std::uint64_t>(*height);
      std::uint64_t area = 0;
      // Checks by division whether the product would overflow and then settles for the largest
      // value, so a huge declared size can't wrap round to a small one.
      if (w != 0 && h > std::numeric_limits<std::uint64_t>::max() / w)
        area = std::numeric_limits<std::uint64_t>::max();
      else
        area = w * h;
      // Only a strictly larger area replaces the best, so the first found wins a tie: 100 by 50
      // stays when 50 by 100 follows.
      if (area > 0 && area > best.area) best = Best{*ref, area};
    }
  }
}

std::optional<ObjRef> picture_in_form(const Store& store, ObjRef form) {
  // The form itself counts as visited from the start, so it isn't entered again if its own
  // resources name it.
  std::set<std::pair<std::uint32_t, std::uint16_t>> visited{{form.num, form.gen}};
  Best best;
  if (auto res = resources(store, form.num)) collect(store, *res, 0, visited, best);
  return best.ref;
}

}  // namespace copy_image

// A document without an editor and a failed listing both come back as an empty list, so callers
// can't tell them from a page without pictures.
std::vector<PageImage> page_images(const Document& doc, std::size_t page) {
  if (!doc.editor) return {};
  auto listed = listed_page_images(doc.editor->store, page);
  if (!listed) return {};
  return std::move(*listed);
}

// Searches from the end of the list, so where pictures overlap the later one is chosen. Entries
// that can't be copied, having no object or being a form with no picture inside, are passed over
// and one beneath them may be found instead. The result is an index into page_images.
std::optional<std::size_t> page_image_at(const Document& doc, std::size_t page, double x,
                                         double y) {
  if (!doc.editor || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  auto listed = listed_page_images(doc.editor->store, page);
  if (!listed) return std::nullopt;
  for (std::size_t i = listed->size(); i-- > 0;) {
    const PageImage& image = (*listed)[i];
    if (!image.covers(x, y)) continue;
    if (!image.object) continue;
    // Kept as the last test because it walks the form's resources, which is needless for entries
    // that miss the point.
    if (image.in_form && !copy_image::picture_in_form(doc.editor->store, *image.object)) continue;
    return i;
  }
  return std::nullopt;
}

namespace {

// Image `image` of page `page`, when the document may be copied from and has it.
// Copying out of a protected document is tested here as well as when saving.
std::expected<PageImage, PageImageError> image_to_copy(const Document& doc, std::size_t page,
                                                       std::size_t image) {
  // Must precede the permission test, which reads through the editor.
  if (!doc.editor) return std::unexpected(PageImageError::of(PageImageErrorKind::Unreadable));
  if (copy_refused(doc)) return std::unexpected(PageImageError::copy_refused());
  auto images = page_images(doc, page);
  if (image >= images.size()) return std::unexpected(PageImageError::no_image(page, image));
  return std::move(images[image]);
}

}  // namespace

// For a form this gives the largest picture inside it, where page_image_file refuses forms with
// NotBitmap.
std::expected<ExportedFile, PageImageError> page_image_copy_file(const Document& doc,
                                                                 std::size_t page,
                                                                 std::size_t image) {
  auto listed = image_to_copy(doc, page, image);
  if (!listed) return std::unexpected(std::move(listed.error()));
  const PageImage& picture = *listed;
  if (!picture.object) return std::unexpected(PageImageError::of(PageImageErrorKind::NoObject));
  ObjRef ref = *picture.object;
  if (picture.in_form) {
    const auto inner = copy_image::picture_in_form(doc.editor->store, ref);
    if (!inner) return std::unexpected(PageImageError::of(PageImageErrorKind::NoPicture));
    ref = *inner;
  }
  return extracted(folium_create::extract::image_file(doc.editor->store, ref));
}

// Goes through page_image_copy_file, so the permission test there covers the pixels too.
std::expected<RgbaImage, PageImageError> page_image_rgba(const Document& doc, std::size_t page,
                                                         std::size_t image) {
  auto file = page_image_copy_file(doc, page, image);
  if (!file) return std::unexpected(file.error());
  return clipboard_pixels(file->bytes);
}

// Reads the size from the file's header first, so empty and oversized pictures are refused before
// memory is spent on decoding them.
std::expected<RgbaImage, PageImageError> clipboard_pixels(std::span<const std::uint8_t> bytes) {
  const auto type = media_type(bytes);
  if (!type) return std::unexpected(PageImageError::of(PageImageErrorKind::Format));
  std::optional<codecs::Size> size;
  if (*type == "image/jpeg")
    size = codecs::read_jpeg_info(bytes).size;
  else if (*type == "image/png")
    size = codecs::png_size(bytes);
  else
    size = codecs::gif_size(bytes);
  if (!size) return std::unexpected(PageImageError::of(PageImageErrorKind::ImageUnreadable));
  if (size->width == 0 || size->height == 0)
    return std::unexpected(PageImageError::of(PageImageErrorKind::Empty));
  // Widened to 64 bits before multiplying: 65536 by 65536 would come out as 0 in 32 bits and slip
  // under the limit.
  if (std::uint64_t{size->width} * size->height > CLIPBOARD_MAX_PIXELS)
    return std::unexpected(PageImageError::too_large(size->width, size->height));
  auto raster = *type == "image/jpeg"  ? codecs::decode_jpeg(bytes, CLIPBOARD_DECODE_LIMIT)
                : *type == "image/png" ? codecs::decode_png(bytes, CLIPBOARD_DECODE_LIMIT)
                                       : codecs::decode_gif(bytes, CLIPBOARD_DECODE_LIMIT);
  if (!raster) return std::unexpected(PageImageError::decode_failed(std::move(raster.error())));
  return RgbaImage{raster->width, raster->height, codecs::to_rgba(*raster)};
}

std::expected<ExportedFile, PageImageError> page_image_file(const Document& doc, std::size_t page,
                                                            std::size_t image) {
  auto listed = image_to_copy(doc, page, image);
  if (!listed) return std::unexpected(std::move(listed.error()));
  const PageImage& picture = *listed;
  if (picture.in_form) return std::unexpected(PageImageError::of(PageImageErrorKind::NotBitmap));
  if (!picture.object) return std::unexpected(PageImageError::of(PageImageErrorKind::NoObject));
  return extracted(folium_create::extract::image_file(doc.editor->store, *picture.object));
}

std::optional<std::string> image_content_type(const Buffer& bytes) {
  return media_type(span_of(bytes));
}

std::optional<int> jpeg_orientation(const Buffer& bytes) {
  return codecs::read_jpeg_info(span_of(bytes)).orientation;
}

// Turning is best effort: whatever stands in the way, the buffer given is returned unchanged, so a
// photo that can't be turned is still embedded as it was.
Buffer upright_photo(const Buffer& bytes) {
  const auto b = span_of(bytes);
  if (b.size() < 2 || b[0] != 0xFF || b[1] != 0xD8) return bytes;
  const auto info = codecs::read_jpeg_info(b);
  // Photos with no orientation, or already upright, leave here untouched and are spared the loss
  // of a second JPEG encoding.
  if (!info.orientation || *info.orientation == 1) return bytes;
  if (!info.size || std::uint64_t{info.size->width} * info.size->height > ORIENTATION_MAX_PIXELS)
    return bytes;
  auto raster = codecs::decode_jpeg(b, ORIENTATION_DECODE_LIMIT);
  if (!raster) return bytes;
  const codecs::Raster upright = codecs::orient(*raster, *info.orientation);
  std::optional<codecs::Density> density = info.density;
  // Orientations 5 to 8 swap width and height, so the densities must swap as well: 300 across by
  // 150 down becomes 150 by 300.
  if (density && *info.orientation >= 5) std::swap(density->x, density->y);
  auto encoded = codecs::encode_jpeg(upright, 92, density);
  if (!encoded) return bytes;
  return folium_cos::bytes::make_buffer(std::move(*encoded));
}

std::expected<PlacedXObject, folium_create::CreateError> embed_image(Store& store,
                                                                     const std::string& name,
                                                                     const Buffer& bytes) {
  // Held in a local because view only borrows its bytes, which have to last until image_xobject
  // returns.
  const Buffer upright = upright_photo(bytes);
  const std::string_view view(reinterpret_cast<const char*>(upright->data()), upright->size());
  auto made = folium_create::image_xobject(store, name, view);
  if (!made) return std::unexpected(std::move(made.error()));
  return PlacedXObject{made->ref, made->width, made->height, true};
}

}  // namespace folium_engine
