// Recognising Fill & Sign marks, the picture of a picture signature and its turn, and the
// turn given to a freshly placed image stamp.

#include <cmath>
#include <limits>

#include "edit_common.hpp"
#include "folium/annot/edit.hpp"

namespace folium_annot {
namespace {

// An object that yields no boolean compares unequal, so a missing value never counts as true.
bool is_true(const Object& o) { return o.as_bool() == std::optional<bool>(true); }

// An integer, or a finite integral real; nothing otherwise.
std::optional<std::int64_t> whole(const Object& o) {
  if (o.kind() == Object::Kind::Integer) return o.as_int();
  // A real counts only when it has no fraction: 3.0 gives 3, while 3.5 gives nothing.
  if (const auto* r = std::get_if<double>(&o.value); r && std::isfinite(*r) && std::trunc(*r) == *r) {
    // As a double this literal is 2 to the power 63, one more than the largest 64-bit integer.
    // Casting such a value is undefined, so both ends return the limit instead.
    if (*r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (*r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*r);
  }
  return std::nullopt;
}

// The dictionary at (page, index) with the errors of the look-ups; nothing for an entry
// that isn't a dictionary.
std::expected<std::optional<Dict>, AnnotError> entry_at(const Document& doc, std::size_t page,
                                                        std::size_t index) {
  auto found = detail::annots_at(doc, page, index);
  if (!found) return std::unexpected(found.error());
  const auto obj = doc.resolve(found->list[index]);
  if (const Dict* d = obj->dict_view()) return std::optional<Dict>(*d);
  return std::optional<Dict>{};
}

}  // namespace

// A true FLFillSign settles the matter whatever the subtype is. Without it each subtype has its
// own test: the subject for Ink, the intent for FreeText and the name for Stamp.
bool is_fill_sign(const Document& doc, const Dict& annot) {
  if (const Object* f = annot.get("FLFillSign"); f && is_true(*doc.resolve(*f))) return true;
  const auto subtype = annot.name("Subtype");
  if (!subtype) return false;
  if (*subtype == "Ink") return text_value(doc, annot, "Subj") == std::optional<std::string>("Signature");
  if (*subtype == "FreeText") return annot.name("IT") == std::optional<std::string_view>("FreeTextTypeWriter");
  if (*subtype == "Stamp") {
    const auto name = annot.name("Name");
    if (!name) return false;
    if (*name == "FLDot" || *name == "FLLine" || *name == "FLCross" || *name == "FLCheck" ||
        *name == "FLTypedSignature")
      return true;
    // These two names aren't enough alone; the stamp must also say that it holds a picture.
    if (*name == "FLCustomInitials" || *name == "FLCustomSignature") {
      const Object* image = annot.get("FLPictureImage");
      return image && is_true(*doc.resolve(*image));
    }
  }
  return false;
}

// Stops at the first mark that counts. A page list that can't be read gives false rather than an
// error.
bool has_visible_fill_sign(const Document& doc) {
  auto pages = page_refs(doc);
  if (!pages) return false;
  for (const ObjRef page : *pages) {
    for (const Object& entry : annots(doc, page)) {
      const auto obj = doc.resolve(entry);
      const Dict* d = obj->dict_view();
      if (!d) continue;
      std::int64_t f = 0;
      // A missing F, or one that is no whole number, counts as 0 and hides nothing.
      if (const Object* fo = d->get("F")) f = whole(*doc.resolve(*fo)).value_or(0);
      // 34 is 32 + 2, and either bit is enough to pass over the entry: F 4 goes on to the test, F
      // 36 doesn't.
      if (f & 34) continue;
      if (is_fill_sign(doc, *d)) return true;
    }
  }
  return false;
}

// An error means that the look-up failed; an empty result means that the entry exists but is no
// picture signature, or that its FLPicture gives no reference.
std::expected<std::optional<ObjRef>, AnnotError> signature_image(const Document& doc,
                                                                 std::size_t page,
                                                                 std::size_t index) {
  auto d = entry_at(doc, page, index);
  if (!d) return std::unexpected(d.error());
  if (!*d) return std::optional<ObjRef>{};
  const Dict& a = **d;
  const auto name = a.name("Name");
  const Object* image = a.get("FLPictureImage");
  if (a.name("Subtype") != std::optional<std::string_view>("Stamp") || !name ||
      (*name != "FLCustomInitials" && *name != "FLCustomSignature") || !image || !is_true(*image))
    return std::optional<ObjRef>{};
  return a.reference("FLPicture");
}

std::expected<int, AnnotError> picture_rotation(const Document& doc, std::size_t page,
                                                std::size_t index) {
  auto d = entry_at(doc, page, index);
  if (!d) return std::unexpected(d.error());
  if (!*d) return 0;
  const Object* r = (*d)->get("FLPictureRotate");
  const std::int64_t v = r ? whole(*r).value_or(0) : 0;
  // The remainder keeps the sign of `v`, so a negative one is lifted by 360: -90 becomes 270. The
  // division then rounds down to a quarter turn, so 450 gives 90 and 100 gives 90 too.
  std::int64_t turn = v % 360;
  if (turn < 0) turn += 360;
  return static_cast<int>(turn / 90 * 90);
}

std::expected<void, AnnotError> orient_image_stamp(Document& doc, std::size_t page,
                                                   std::size_t index, unsigned angle) {
  std::array<double, 6> matrix{};
  switch (angle) {
    case 90: matrix = {0, 1, -1, 0, 0, 0}; break;
    case 180: matrix = {-1, 0, 0, -1, 0, 0}; break;
    case 270: matrix = {0, -1, 1, 0, 0, 0}; break;
    // Any other angle, 0 included, succeeds at once, before the annotation is even looked up.
    default: return {};
  }
  auto found = annot_ref(doc, page, index);
  if (!found) return std::unexpected(found.error());
  const Dict d = annot_dict(doc, found->second);
  const Object* image = d.get("FLPictureImage");
  if (d.name("Subtype") != std::optional<std::string_view>("Stamp") || !image || !is_true(*image))
    return std::unexpected(AnnotError::of(AnnotError::Kind::NotAnImageStamp));
  const Object* ap = d.get("AP");
  const auto resolved = ap ? doc.resolve(*ap) : nullptr;
  const Dict* apd = resolved ? resolved->dict_view() : nullptr;
  const Object* normal = apd ? apd->get("N") : nullptr;
  // The appearance has to be a reference, because the changed stream is stored back under that
  // object's number.
  const auto normal_ref = normal ? normal->as_ref() : std::nullopt;
  if (!normal_ref) return std::unexpected(AnnotError::of(AnnotError::Kind::NoNormalAppearance));
  const auto stream_obj = doc.get(normal_ref->num);
  const Stream* s = stream_obj->as_stream();
  if (!s) return std::unexpected(AnnotError::of(AnnotError::Kind::AppearanceNotAStream));
  // Only the Matrix of the copy changes; the stream's data and other entries stay. Since the
  // object itself is replaced, whatever else refers to it is turned as well.
  Stream copy = *s;
  copy.dict.set("Matrix", Object(num_array(matrix)));
  doc.set(normal_ref->num, normal_ref->gen, Object(std::move(copy)));
  return {};
}

}  // namespace folium_annot
