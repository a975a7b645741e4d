/*
 * Works out a page's visible box, rotation, scale and displayed size from its dictionary, with
 * defaults where entries are missing or malformed. The size and the view matrix both build on the
 * same crop, rotation and unit readers, so they agree with each other. Nothing is cached here:
 * each call resolves the entries again through the document.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/model/pages.hpp"

namespace folium_model {

std::optional<Rect> rect(const Document& doc, const Object* obj) {
  if (!obj) return std::nullopt;
  const auto resolved = doc.resolve(*obj);
  const auto* arr = resolved->as_array();
  if (!arr) return std::nullopt;
  double n[4];
  std::size_t count = 0;
  for (const Object& item : *arr) {
    const auto v = doc.resolve(item);
    // Items that are not numbers are skipped, not fatal; a fifth number rejects the array before
    // it could overrun n.
    if (v->kind() != Object::Kind::Integer && v->kind() != Object::Kind::Real) continue;
    if (count == 4) return std::nullopt;
    n[count++] = *v->as_f64();
  }
  if (count != 4) return std::nullopt;
  for (double x : n)
    if (!std::isfinite(x)) return std::nullopt;
  // The corners may come in either order: [612 792 0 0] gives 0, 0, 612, 792.
  return Rect{std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]),
              std::max(n[1], n[3])};
}

Rect Page::crop(const Document& doc) const {
  const Rect media = rect(doc, dict.get("MediaBox")).value_or(DEFAULT_MEDIA_BOX);
  if (const auto box = rect(doc, dict.get("CropBox"))) {
    const Rect cut{std::max(box->x0, media.x0), std::max(box->y0, media.y0),
                   std::min(box->x1, media.x1), std::min(box->y1, media.y1)};
    // A crop box that misses the media box or only touches it leaves no area, so the whole media
    // box stands.
    if (cut.x1 - cut.x0 > 0 && cut.y1 - cut.y0 > 0) return cut;
  }
  return media;
}

int Page::rotation(const Document& doc) const {
  const Object* value = dict.get("Rotate");
  if (!value) return 0;
  const auto v = doc.resolve(*value);
  std::int64_t r = 0;
  if (v->kind() == Object::Kind::Integer) {
    r = std::get<std::int64_t>(v->value);
  } else if (v->kind() == Object::Kind::Real) {
    const double d = std::get<double>(v->value);
    if (!std::isfinite(d) || d != std::trunc(d)) return 0;
    // as_int saturates at the limits of the 64-bit range.
    r = v->as_int().value_or(0);
  } else {
    return 0;
  }
  std::int64_t turn = r % 360;
  // The remainder keeps the sign: -90 becomes 270. Odd angles then round down, 100 to 90.
  if (turn < 0) turn += 360;
  return static_cast<int>(turn - turn % 90);
}

double Page::user_unit(const Document& doc) const {
  const Object* value = dict.get("UserUnit");
  if (!value) return 1;
  const auto v = doc.resolve(*value);
  if (v->kind() != Object::Kind::Integer && v->kind() != Object::Kind::Real) return 1;
  const double u = *v->as_f64();
  // NaN passes the u < 1 test, so it needs its own.
  if (std::isnan(u) || u < 1) return 1;
  return std::min(u, 75000.0);
}

Size Page::display_size(const Document& doc) const {
  const Rect box = crop(doc);
  const double unit = user_unit(doc);
  const Size s{(box.x1 - box.x0) * unit, (box.y1 - box.y0) * unit};
  const int r = rotation(doc);
  return r == 90 || r == 270 ? Size{s.height, s.width} : s;
}

Matrix Page::view_matrix(const Document& doc) const {
  const Rect box = crop(doc);
  Matrix m;
  switch (rotation(doc)) {
    case 90:
      m = {0, 1, -1, 0, box.x1, box.y0};
      break;
    case 180:
      m = {-1, 0, 0, -1, box.x1, box.y1};
      break;
    case 270:
      m = {0, -1, 1, 0, box.x0, box.y1};
      break;
    default:
      m = {1, 0, 0, 1, box.x0, box.y0};
      break;
  }
  const double unit = user_unit(doc);
  // Displayed sizes were multiplied by the unit, so mapping back divides; the offsets are already
  // in page units.
  if (unit != 1) {
    m.a /= unit;
    m.b /= unit;
    m.c /= unit;
    m.d /= unit;
  }
  return m;
}

}  // namespace folium_model
