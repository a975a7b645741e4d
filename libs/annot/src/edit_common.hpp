#pragma once
// What the operations that change comments share: the bounds on numbers they accept,
// rectangle normalising, the look-up of a comment's dictionary for a change and the
// storing of the changed copy.

#include <algorithm>
#include <cmath>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/cos/listed.hpp"
#include "folium/cos/utf8.hpp"
#include "src/objects.hpp"

namespace folium_annot::detail {

// Coordinates, offsets and colour components accepted from callers.
inline bool valid(double v) { return std::isfinite(v) && std::fabs(v) < 10000000.0; }

// The smaller and larger of two values, the other one taken when one is NaN.
inline double lesser(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::min(a, b);
}
inline double greater(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}
inline Rect normalised(const Rect& r) {
  return {lesser(r[0], r[2]), lesser(r[1], r[3]), greater(r[0], r[2]), greater(r[1], r[3])};
}

inline std::string subtype_of(const Dict& d) {
  if (const auto s = d.name("Subtype")) return folium_cos::utf8::lossy_utf8(*s);
  return {};
}

inline constexpr std::uint64_t LOCKED = 128;

inline AnnotError locked_error() { return AnnotError::locked(); }

// The dictionary of the object at `ref` for a change: a copy, or the object layer's
// "not a dictionary" error.
inline std::expected<Dict, AnnotError> dict_for_change(const Document& doc, ObjRef ref) {
  const auto obj = doc.get(ref.num);
  if (const Dict* d = obj->dict_view()) return *d;
  return std::unexpected(AnnotError::cos_error(folium_cos::CosError::not_dictionary(ref)));
}

// Stores the changed dictionary at `ref`; a stream keeps its data.
inline void store_dict(Document& doc, ObjRef ref, Dict dict) {
  const auto obj = doc.get(ref.num);
  if (const Stream* s = obj->as_stream()) {
    Stream copy = *s;
    copy.dict = std::move(dict);
    doc.set(ref.num, ref.gen, Object(std::move(copy)));
    return;
  }
  doc.set(ref.num, ref.gen, Object(std::move(dict)));
}

// The integers and reals of a directly stored array, in order; none when the entry is
// missing or not a direct array.
inline std::optional<std::vector<double>> direct_nums(const Dict& d, std::string_view key) {
  const Object* o = d.get(key);
  const Array* a = o ? o->as_array() : nullptr;
  if (!a) return std::nullopt;
  std::vector<double> out;
  for (const Object& e : *a)
    if (is_number(e)) out.push_back(*e.as_f64());
  return out;
}

// /W of a directly stored /BS dictionary, negative taken as 0; none otherwise.
inline std::optional<double> direct_border(const Dict& d) {
  const Object* bs = d.get("BS");
  const Dict* b = bs ? bs->as_dict() : nullptr;
  if (!b) return std::nullopt;
  const Object* w = b->get("W");
  if (!w || !is_number(*w)) return std::nullopt;
  return std::max(*w->as_f64(), 0.0);
}

// The numbers of the array `o` names, references followed: an element that is no number is
// left out, or given as `missing` when there is one. Empty when `o` is none or no array.
inline std::vector<double> resolved_nums(const Document& doc, const Object* o,
                                         std::optional<double> missing = std::nullopt) {
  if (!missing) return folium_cos::document::listed_numbers(doc, o).value_or(std::vector<double>{});
  std::vector<double> out;
  if (!o) return out;
  const auto v = doc.resolve(*o);
  const Array* a = v->as_array();
  if (!a) return out;
  for (const Object& e : *a) {
    const auto x = doc.resolve(e);
    out.push_back(is_number(*x) ? *x->as_f64() : *missing);
  }
  return out;
}

// The points of every stroke of /InkList, references followed; an odd last number dropped.
inline std::vector<std::vector<Point>> ink_strokes(const Document& doc, const Dict& d) {
  std::vector<std::vector<Point>> out;
  const Object* entry = d.get("InkList");
  if (!entry) return out;
  const auto list = doc.resolve(*entry);
  const Array* strokes = list->as_array();
  if (!strokes) return out;
  for (const Object& s : *strokes) {
    std::vector<Point>& stroke = out.emplace_back();
    const std::vector<double> values = resolved_nums(doc, &s);
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) stroke.push_back({values[i], values[i + 1]});
  }
  return out;
}

inline Array stroke_array(const std::vector<Point>& stroke) {
  Array a;
  a.reserve(stroke.size() * 2);
  for (const Point& p : stroke) {
    a.emplace_back(p[0]);
    a.emplace_back(p[1]);
  }
  return a;
}

}  // namespace folium_annot::detail
