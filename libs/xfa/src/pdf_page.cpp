// One laid-out page as a PDF page: a content stream of fills, lines, texts and pictures,
// the standard fonts and image XObjects it uses, and its widgets' annotations.

#include <map>

#include "folium/cos/names.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/crypt/sha256.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/xfa/image.hpp"
#include "folium/xfa/pdf.hpp"
#include "folium/xfa/warning.hpp"

namespace folium_xfa::pdf {

namespace {

using namespace folium_cos::names;
using namespace folium_xfa::layout;

// The entries shared by JPEG and decoded pictures. The digest is what lets image_index find the
// picture again when the document is laid out another time.
Dict image_head(const Digest& digest) {
  Dict d;
  d.set("FLXfaSHA256", PdfString{hex32(digest), false});
  d.set("Type", Object::name("XObject"));
  d.set("Subtype", Object::name("Image"));
  d.set("BitsPerComponent", 8);
  return d;
}

// Checked before an indexed reference is reused, so that a page never draws an object that is
// absent or is not an image stream.
bool is_image_stream(const folium_cos::document::Document& doc, ObjRef ref) {
  const auto obj = doc.get(ref.num);
  const Stream* s = obj ? obj->as_stream() : nullptr;
  if (!s) return false;
  const Object* subtype = s->dict.get("Subtype");
  return subtype && subtype->as_name() == "Image";
}

std::optional<Digest> digest_of(const std::vector<std::uint8_t>& bytes) {
  auto d = folium_crypt::sha256(bytes);
  if (!d) return std::nullopt;
  return *d;
}

}  // namespace

// Adds at most one warning of this kind to the list, naming the first undrawable character of the
// first text that has one. Earlier warnings are recognised by reading their kind back from the
// text.
void Emitter::text_warning(std::string_view text) {
  const auto c = folium_fonts::first_undrawable(text);
  if (!c) return;
  for (const std::string& w : warnings)
    if (read_warning(w).kind() == LayoutWarningKind::UndrawableCharacters) return;
  warnings.push_back(warning_text(LayoutWarningKind::UndrawableCharacters,
                                  {{"character", folium_fonts::shown_character(*c)},
                                   {"code", folium_fonts::code_point_digits(*c)}}));
}

// The image XObject of a picture, written once per digest while the index has room.
std::optional<ObjRef> Emitter::picture(const items::Image& image) {
  // A picture without data is handled as an empty byte sequence. The vector is static because
  // bytes is a reference to it.
  static const std::vector<std::uint8_t> kNone;
  const std::vector<std::uint8_t>& bytes = image.data ? *image.data : kNone;
  const auto digest = digest_of(bytes);
  if (digest) {
    // Looking up the digest comes before any decoding, so a repeated picture costs only its hash.
    // A match may be from this layout or from an earlier one.
    const auto found = images.find(*digest);
    if (found != images.end() && is_image_stream(doc, found->second)) return found->second;
  }
  Dict d = image_head(digest.value_or(Digest{}));
  // When hashing failed, the head was filled with a placeholder digest. It is removed so that a
  // later layout cannot match this picture by it.
  if (!digest) d.remove("FLXfaSHA256");
  const auto kind = folium_xfa::image::kind(bytes);
  std::optional<ObjRef> ref;
  // The format is judged from the bytes alone; the declared content type only words the warning.
  // The caller skips the picture and goes on with the page.
  if (!kind) {
    warnings.push_back(image.content_type.empty()
                           ? warning_text(LayoutWarningKind::UntypedImageUnknownKind)
                           : warning_text(LayoutWarningKind::ImageUnknownKind,
                                          {{"type", image.content_type}}));
    return std::nullopt;
  }
  if (*kind == folium_xfa::image::ImageKind::Jpeg) {
    // The size is checked from the JPEG's own information, and the product is taken in 64 bits:
    // 100000 by 100000 pixels would be 10,000,000,000, more than 32 bits can hold.
    const auto info = jpeg_info(bytes);
    if (!info) {
      warnings.push_back(warning_text(LayoutWarningKind::ImageNotReadableJpeg));
      return std::nullopt;
    }
    // Embedded as it is, but a reader decodes it whole: the same bound as the decoded formats.
    if (info->width > folium_xfa::image::kMaxSide || info->height > folium_xfa::image::kMaxSide ||
        std::uint64_t{info->width} * info->height > folium_xfa::image::kMaxPixels) {
      warnings.push_back(warning_text(LayoutWarningKind::ImageTooManyPixels));
      return std::nullopt;
    }
    d.set("Width", static_cast<std::int64_t>(info->width));
    d.set("Height", static_cast<std::int64_t>(info->height));
    d.set("ColorSpace", Object::name(info->components == 4   ? "DeviceCMYK"
                                     : info->components == 1 ? "DeviceGray"
                                                             : "DeviceRGB"));
    // Adobe's four-component JPEGs store their inks inverted; this Decode array turns each channel
    // back, mapping 0 to 1 and 1 to 0.
    if (info->components == 4 && info->adobe)
      d.set("Decode", Array{1, 0, 1, 0, 1, 0, 1, 0});
    d.set("Filter", Object::name("DCTDecode"));
    // The JPEG bytes already are DCTDecode data, so they are stored unchanged and not compressed
    // again.
    ref = doc.add(Object(Stream::from_raw(std::move(d), bytes)));
  } else {
    auto decoded = folium_xfa::image::decode(bytes);
    if (!decoded) {
      warnings.push_back(decoded.error());
      return std::nullopt;
    }
    d.set("Width", static_cast<std::int64_t>(decoded->width));
    d.set("Height", static_cast<std::int64_t>(decoded->height));
    d.set("ColorSpace", Object::name(decoded->color_space));
    // PDF image samples carry no alpha channel, so transparency becomes a separate grey image of
    // the same size. It is added first because the picture needs its reference.
    if (decoded->alpha) {
      Dict mask;
      mask.set("Type", Object::name("XObject"));
      mask.set("Subtype", Object::name("Image"));
      mask.set("Width", static_cast<std::int64_t>(decoded->width));
      mask.set("Height", static_cast<std::int64_t>(decoded->height));
      mask.set("ColorSpace", Object::name("DeviceGray"));
      mask.set("BitsPerComponent", 8);
      d.set("SMask", doc.add(Object(Stream::flate(std::move(mask), *decoded->alpha))));
    }
    ref = doc.add(Object(Stream::flate(std::move(d), decoded->data)));
  }
  // Once the index is full, a new picture is still embedded but not remembered, so an equal one
  // later is written again.
  if (digest && images.size() < kMaxIndexedImages)
    images.insert_or_assign(*digest, *ref);
  return ref;
}

// Walks the items in order, so later ones paint over earlier ones, and gathers the fonts, pictures
// and annotations they need. The page dictionary is put together only when these are complete.
std::expected<ObjRef, XfaError> Emitter::page(const Page& page, ObjRef parent) {
  // The page is added empty to obtain its object number, which each widget needs for its P entry.
  // The finished dictionary is stored under the same number at the end.
  const ObjRef self = doc.add(Dict{});
  // Layout measures y downwards from the top, PDF upwards from the bottom, so each y is subtracted
  // from the page height. On a page 792 high, a box at y 100 with height 20 has its lower edge at
  // 792 - 120 = 672.
  const double H = page.height;
  std::string content;
  std::map<std::string, std::string, std::less<>> fonts;
  Dict xobjects;
  Array annots;
  for (std::size_t k = 0; k < page.items.size(); ++k) {
    const Item& item = page.items[k];
    if (const auto* r = std::get_if<items::Rect>(&item)) {
      content += rgb(r->color) + " rg " + n(r->x) + ' ' + n(H - (r->y + r->h)) + ' ' + n(r->w) +
                 ' ' + n(r->h) + " re f\n";
    } else if (const auto* l = std::get_if<items::Line>(&item)) {
      // Wrapped in q and Q so that the line width and the dash pattern do not carry over to the
      // items after it.
      content += "q " + rgb(l->color) + " RG " + n(l->width) + " w " +
                 (l->dashed ? "[2 2] 0 d " : "") + n(l->x1) + ' ' + n(H - l->y1) + " m " +
                 n(l->x2) + ' ' + n(H - l->y2) + " l S Q\n";
    } else if (const auto* t = std::get_if<items::Text>(&item)) {
      // The text's y is used as its baseline, with no height subtracted. The Tm matrix is
      // absolute, so the position does not depend on the text before it.
      text_warning(t->text);
      const FontName font = font_name(t->style.family, t->style.bold, t->style.italic);
      fonts.insert_or_assign(std::string(font.resource), std::string(font.base_font));
      content += "BT /" + std::string(font.resource) + ' ' + n(t->style.size) + " Tf " +
                 rgb(t->style.color) + " rg 1 0 0 1 " + n(t->x) + ' ' + n(H - t->y) + " Tm " +
                 folium_fonts::literal(folium_fonts::win_ansi(t->text)) + " Tj ET\n";
    } else if (const auto* im = std::get_if<items::Image>(&item)) {
      const auto ref = picture(*im);
      if (!ref) continue;
      // Named by item index, which is unique on the page: the item at index 3 becomes Im3. Skipped
      // pictures merely leave gaps.
      const std::string name = "Im" + std::to_string(k);
      xobjects.set(name, *ref);
      // An image XObject fills the unit square, so the matrix scales it to the item's width and
      // height and moves it to its lower left corner.
      content += "q " + n(im->w) + " 0 0 " + n(im->h) + ' ' + n(im->x) + ' ' +
                 n(H - (im->y + im->h)) + " cm /" + name + " Do Q\n";
    } else if (const auto* wr = std::get_if<items::WidgetRef>(&item)) {
      // Emitting the widget also registers its field with the emitter; the page itself keeps only
      // the annotation reference.
      if (wr->widget) annots.push_back(widget(*wr->widget, H, self.num));
    }
  }
  Dict font_dict;
  for (const auto& [resource, base] : fonts) font_dict.set(resource, standard_font(base));
  Dict resources;
  resources.set("Font", std::move(font_dict));
  if (!xobjects.empty()) resources.set("XObject", std::move(xobjects));
  const ObjRef contents = doc.add(Object(Stream::flate(Dict{}, content)));
  Dict d;
  d.set("Type", Object::name("Page"));
  d.set("Parent", parent);
  d.set("MediaBox", Array{Object(0.0), Object(0.0), Object(page.width), Object(H)});
  d.set("Resources", std::move(resources));
  d.set("Contents", contents);
  if (!annots.empty()) d.set("Annots", std::move(annots));
  doc.set(self.num, 0, std::move(d));
  return self;
}

}  // namespace folium_xfa::pdf
