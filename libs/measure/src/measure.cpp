// Measurement annotations: checking points, readings, adding, reading back, listing, CSV.

#include "folium/measure/measure.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "folium/annot/edit.hpp"
#include "folium/annot/upkeep.hpp"
#include "folium/cos/utf8.hpp"
#include "plain_number.hpp"
#include "shared_checks.hpp"

namespace folium_measure {
namespace {

using folium_cos::object::ObjRef;
using folium_cos::object::PdfString;

using detail::bad;
using detail::points_in_range;
using detail::is_space;

// Each kind's intent as the annotation names it, and its word as the subject and the
// spreadsheet say it; a value out of the enumeration reads as a distance.
struct KindNames {
  std::string_view intent;
  std::string_view word;
};

// Rows stand in the order of MeasureKind, because names_of uses the enumerator's value as the
// index. A new kind needs its row at the same position.
constexpr std::array<KindNames, 3> kKindNames{{
    {"LineDimension", "distance"},
    {"PolyLineDimension", "perimeter"},
    {"PolygonDimension", "area"},
}};

const KindNames& names_of(MeasureKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < kKindNames.size() ? kKindNames[i] : kKindNames[0];
}

std::string_view intent(MeasureKind kind) { return names_of(kind).intent; }

// Whether segments a-b and c-d cross or touch (parallel pairs are not reported).
bool crosses(Point a, Point b, Point c, Point d) {
  // The denominator is the cross product of the two directions, near zero when they are parallel.
  // s and t are the positions of the meeting point along a-b and c-d, and both must lie in 0 to 1,
  // ends included. For (0,0)-(2,2) and (0,2)-(2,0) it is -8, and s and t are both 0.5.
  const double den = (b[0] - a[0]) * (d[1] - c[1]) - (b[1] - a[1]) * (d[0] - c[0]);
  if (!std::isfinite(den) || std::abs(den) < 1e-12) return false;
  const double s = ((d[1] - c[1]) * (c[0] - a[0]) - (d[0] - c[0]) * (c[1] - a[1])) / den;
  const double t = ((b[1] - a[1]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[1] - a[1])) / den;
  return s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

// A spreadsheet would run the cell as a formula.
bool formula_like(std::string_view cell) {
  if (cell.empty()) return false;
  if (cell[0] == '\t' || cell[0] == '\r') return true;
  // Leading spaces are passed over and the first other character decides, so "  =1" counts as a
  // formula just as "=1" does. A cell of spaces alone does not.
  for (std::size_t i = 0; i < cell.size();) {
    bool ok = true;
    const char32_t c = folium_cos::utf8::next_utf8(cell, i, ok);
    if (is_space(c)) continue;
    return c == '=' || c == '+' || c == '-' || c == '@';
  }
  return false;
}

// Inner quotes are doubled, so a"b becomes "a""b". The apostrophe goes inside the quotes, making
// =A1 come out as "'=A1".
std::string quoted(std::string_view cell) {
  std::string body;
  for (char c : cell) {
    if (c == '"') body.push_back('"');
    body.push_back(c);
  }
  return std::string("\"") + (formula_like(cell) ? "'" : "") + body + "\"";
}

// Turns a zero-based index into the number shown in the CSV. The largest value stays as it is
// instead of wrapping to 0.
std::size_t plus_one(std::size_t v) {
  return v == std::numeric_limits<std::size_t>::max() ? v : v + 1;
}

}  // namespace

std::string_view kind_word(MeasureKind kind) { return names_of(kind).word; }

// Range comes first, then the point count of the kind, then the shape, so the later checks work on
// enough points. Both add and read_measurement pass through here, which holds new and stored
// measurements to the same rules.
std::expected<void, MeasureError> validate_geometry(MeasureKind kind, const std::vector<Point>& points) {
  if (!points_in_range(points)) return std::unexpected(bad(MeasureError::Kind::Geometry));
  switch (kind) {
    case MeasureKind::Distance:
      if (points.size() != 2) return std::unexpected(bad(MeasureError::Kind::DistancePoints));
      break;
    case MeasureKind::Perimeter:
      if (points.size() < 2) return std::unexpected(bad(MeasureError::Kind::PerimeterPoints));
      break;
    case MeasureKind::Area:
      if (points.size() < 3) return std::unexpected(bad(MeasureError::Kind::AreaPoints));
      break;
  }
  // n counts the real vertices. A square given as five points with the first repeated at the end
  // is checked as four. Left in, the repeated point would make the fourth side touch the first at
  // a shared corner and be refused as self-intersecting. The minimum of 4 leaves at least three
  // vertices after the drop.
  std::size_t n = points.size();
  // A closing duplicate of the first point is not a vertex of its own.
  if (kind == MeasureKind::Area && n >= 4 && distance(points[n - 1], points[0]) <= 1e-6) --n;
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (distance(points[i], points[i + 1]) < 1e-6)
      return std::unexpected(bad(MeasureError::Kind::RepeatedVertex));
  if (kind == MeasureKind::Area) {
    // The last vertex runs back to the first, so side n - 1 closes the boundary.
    const auto end = [&](std::size_t i) { return points[(i + 1) % n]; };
    // Sides i and i + 1 share a corner and would always count as touching, hence j starts at i +
    // 2. Each remaining pair is tested once, so the work grows with the square of the vertex
    // count.
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 2; j < n; ++j) {
        if (i == 0 && j == n - 1) continue;  // they share the first point
        if (crosses(points[i], end(i), points[j], end(j)))
          return std::unexpected(bad(MeasureError::Kind::SelfIntersecting));
      }
  }
  return {};
}

// Does not check the point count or the shape; callers run validate_geometry first. With fewer
// than two points the length is 0, with fewer than three the area is 0.
std::expected<Reading, MeasureError> reading(MeasureKind kind, const std::vector<Point>& points,
                                             const Scale& scale) {
  if (!points_in_range(points)) return std::unexpected(bad(MeasureError::Kind::Geometry));
  if (auto ok = scale.validate(); !ok) return std::unexpected(std::move(ok.error()));
  Reading r;
  r.kind = kind;
  // Each axis is scaled before the length is taken, since the two factors may differ. With both at
  // 0.5, a step of 6 by 8 becomes 3 by 4 and adds 5. The closing side of an area is not included
  // in length.
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    r.length += std::hypot((points[i + 1][0] - points[i][0]) * scale.x_factor,
                           (points[i + 1][1] - points[i][1]) * scale.y_factor);
  r.length *= scale.distance_factor;
  if (points.size() >= 3) {
    // Sums cross products around the outline, which gives twice the signed area. Measuring from
    // the first point keeps the products small for shapes far from the origin. A 4 by 3 rectangle
    // sums to 24 or -24 by direction, and abs makes both 12. The modulo closes the outline, and a
    // repeated closing point adds nothing.
    double w = 0;
    const Point o = points[0];
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Point p = points[i];
      const Point q = points[(i + 1) % points.size()];
      w += (p[0] - o[0]) * (q[1] - o[1]) - (p[1] - o[1]) * (q[0] - o[0]);
    }
    r.area = std::abs(w / 2) * scale.x_factor * scale.y_factor * scale.area_factor;
  }
  if (!points.empty())
    r.delta = {(points.back()[0] - points[0][0]) * scale.x_factor,
               (points.back()[1] - points[0][1]) * scale.y_factor};
  // The angle follows the scaled delta from first to last point, so unequal axis factors change
  // it. A delta of (1, 1) gives 45 degrees, and (0, 0) gives 0.
  r.angle = std::atan2(r.delta[1], r.delta[0]) * 57.29577951308232;
  r.value = kind == MeasureKind::Area ? r.area : r.length;
  r.unit = kind == MeasureKind::Area ? scale.area_unit : scale.unit;
  // Points and factors within their limits can still multiply to something not finite, so the
  // result is checked before it is turned into text.
  if (!std::isfinite(r.value)) return std::unexpected(bad(MeasureError::Kind::Overflow));
  r.value_text = fixed_number(r.value, scale.precision) + " " + r.unit;
  return r;
}

std::expected<std::pair<ObjRef, Dict>, MeasureError> annot(const Document& doc, std::size_t page_index,
                                                           std::size_t index) {
  auto p = page(doc, page_index);
  if (!p) return std::unexpected(std::move(p.error()));
  const Object* entry = p->dict.get("Annots");
  if (!entry) return std::unexpected(bad(MeasureError::Kind::NoAnnotations));
  const auto annots = doc.resolve(*entry);
  const Array* list = annots->as_array();
  if (!list || index >= list->size())
    return std::unexpected(bad(MeasureError::Kind::NoMeasurement));
  // The reference is what add later uses to write the changed dictionary back. An entry held
  // directly in the array has none, so it is refused.
  const auto ref = (*list)[index].as_ref();
  if (!ref) return std::unexpected(bad(MeasureError::Kind::InlineAnnotation));
  const auto d = doc.dict((*list)[index]);
  if (!d) return std::unexpected(bad(MeasureError::Kind::AnnotationDictionary));
  return std::pair{*ref, *d};
}

std::expected<std::size_t, MeasureError> add(Document& doc, const NewMeasurement& m,
                                             const folium_annot::Meta& meta) {
  // The points, scale, value and text lengths are all checked before add_annotation first changes
  // the document.
  if (auto ok = validate_geometry(m.kind, m.points); !ok) return std::unexpected(std::move(ok.error()));
  auto r = reading(m.kind, m.points, m.scale);
  if (!r) return std::unexpected(std::move(r.error()));
  // Three points on one line pass validate_geometry but enclose an area of 0, and are stopped
  // here. The negated comparison would refuse a NaN as well.
  if (!(r->value > 0)) return std::unexpected(bad(MeasureError::Kind::NotPositive));
  if (m.label.size() > 512 || m.author.size() > 512)
    return std::unexpected(bad(MeasureError::Kind::LabelTooLong));
  namespace shapes = folium_annot::shapes;
  folium_annot::NewAnnotation request;
  request.fill = m.fill;
  request.color = m.color;
  request.opacity = m.opacity;
  request.width = m.width;
  request.contents = r->value_text;
  request.author = m.author;
  // An index too large for 32 bits is capped. A plain cast would wrap it round to a low number and
  // could pick a real page.
  request.page = static_cast<std::uint32_t>(std::min<std::size_t>(m.page_index, UINT32_MAX));
  switch (m.kind) {
    case MeasureKind::Distance:
      request.shape = shapes::Line{folium_annot::LineEnding::None, folium_annot::LineEnding::OpenArrow,
                                   m.points.front(), m.points.back()};
      break;
    case MeasureKind::Perimeter:
      request.shape = shapes::PolyLine{folium_annot::LineEnding::None, folium_annot::LineEnding::None,
                                       m.points};
      break;
    case MeasureKind::Area:
      request.shape = shapes::Polygon{false, m.points};
      break;
  }
  auto index = folium_annot::add_annotation(doc, request, meta);
  if (!index) return std::unexpected(MeasureError::annot_error(std::move(index.error())));
  auto opened = annot(doc, m.page_index, *index);
  if (!opened) return std::unexpected(std::move(opened.error()));
  auto& [ref, dict] = *opened;
  auto measure = m.scale.dictionary();
  if (!measure) return std::unexpected(std::move(measure.error()));
  // These entries go into the copy that annot returned; the document does not have them until
  // update_dict below. IT is also what list uses to recognise a measurement and its kind.
  dict.set("IT", Object::name(intent(m.kind)));
  dict.set("Measure", std::move(*measure));
  dict.set("Subj", PdfString::text(kind_word(m.kind)));
  dict.set("FLMeasureLabel", PdfString::text(m.label));
  dict.set("FLMeasureValue", PdfString::text(r->value_text));
  if (m.kind == MeasureKind::Distance) {
    dict.set("LE", Array{Object::name("OpenArrow"), Object::name("OpenArrow")});
    dict.set("Cap", true);
    dict.set("CP", Object::name("Top"));
  }
  if (const Object* rect = dict.get("Rect");
      rect && rect->as_array() && rect->as_array()->size() == 4) {
    const Array& a = *rect->as_array();
    std::array<double, 4> v{};
    bool numeric = true;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto k = a[i].kind();
      if (k != Object::Kind::Integer && k != Object::Kind::Real) numeric = false;
      else v[i] = *a[i].as_f64();
    }
    // Widens the rectangle around its centre to make room for the value text, at 6 units a byte
    // and at least 40, and raises its top by 16. The 8 bytes of "12.50 cm" need 48, so a rectangle
    // from x 100 to 110 becomes 81 to 129. One already wider keeps its sides.
    if (numeric) {
      const double cx = (v[0] + v[2]) / 2;
      const double half = std::max(6.0 * static_cast<double>(r->value_text.size()), 40.0) / 2;
      dict.set("Rect", nums(std::min(v[0], cx - half), v[1], std::max(v[2], cx + half), v[3] + 16));
    }
  }
  auto stored = doc.update_dict(ref.num, ref.gen, [&](Dict& d) { d = dict; });
  if (!stored) return std::unexpected(MeasureError::cos_error(stored.error()));
  // set_appearance is given just the reference, so the new entries must be stored before it draws.
  if (auto drawn = folium_annot::set_appearance(doc, ref); !drawn)
    return std::unexpected(MeasureError::annot_error(std::move(drawn.error())));
  return *index;
}

// The value is worked out again from the stored points and scale. The text under FLMeasureValue is
// not consulted, so a reading always matches its geometry.
std::expected<Measurement, MeasureError> read_measurement(const Document& doc, const Dict& entries,
                                                          MeasureKind kind, std::size_t page_index,
                                                          std::size_t annot_index) {
  const Object* measure = entries.get("Measure");
  if (!measure) return std::unexpected(bad(MeasureError::Kind::NoScale));
  auto scale = Scale::read(doc, *measure);
  if (!scale) return std::unexpected(std::move(scale.error()));
  const Object* vertices = entries.get(kind == MeasureKind::Distance ? "L" : "Vertices");
  if (!vertices) return std::unexpected(bad(MeasureError::Kind::NoVertices));
  const auto resolved = doc.resolve(*vertices);
  const Array* list = resolved->as_array();
  if (!list) return std::unexpected(bad(MeasureError::Kind::Vertices));
  // The array is flat, x then y, so an odd count leaves a point without its y. 4096 numbers make
  // 2048 points.
  if (list->size() > 4096 || list->size() % 2 != 0)
    return std::unexpected(bad(MeasureError::Kind::VertexCount));
  Measurement out;
  for (std::size_t i = 0; i < list->size(); i += 2) {
    Point p{};
    for (std::size_t k = 0; k < 2; ++k) {
      // Each coordinate is resolved by itself, as an array element may be a reference to a number.
      const auto v = doc.resolve((*list)[i + k]);
      if (v->kind() != Object::Kind::Integer && v->kind() != Object::Kind::Real)
        return std::unexpected(bad(MeasureError::Kind::Vertex));
      p[k] = *v->as_f64();
    }
    out.points.push_back(p);
  }
  if (auto ok = validate_geometry(kind, out.points); !ok) return std::unexpected(std::move(ok.error()));
  auto r = reading(kind, out.points, *scale);
  if (!r) return std::unexpected(std::move(r.error()));
  out.scale = std::move(*scale);
  out.reading = std::move(*r);
  out.name = text(entries, "NM");
  out.author = text(entries, "T");
  out.label = text(entries, "FLMeasureLabel");
  out.page_index = page_index;
  out.annot_index = annot_index;
  return out;
}

Listing list(const Document& doc) {
  Listing out;
  const auto pages = folium_model::page_list(doc);
  // An unreadable page list gives an empty listing, not an error.
  if (!pages) return out;
  std::size_t visited = 0;
  for (std::size_t p = 0; p < pages->size(); ++p) {
    const Object* entry = (*pages)[p].dict.get("Annots");
    if (!entry) continue;
    const auto annots = doc.resolve(*entry);
    const Array* array = annots->as_array();
    if (!array) continue;
    for (std::size_t i = 0; i < array->size(); ++i) {
      // Every entry counts towards the limit, measurement or not. The check comes before the
      // visit, so a document with exactly the limit is listed whole and not marked truncated.
      if (visited == MAX_LISTED_ANNOTATIONS) {
        out.truncated = true;
        return out;
      }
      ++visited;
      const auto d = doc.dict((*array)[i]);
      if (!d) continue;
      const Object* it = d->get("IT");
      if (!it || !it->as_name()) continue;
      std::optional<MeasureKind> kind;
      for (auto k : {MeasureKind::Distance, MeasureKind::Perimeter, MeasureKind::Area})
        if (*it->as_name() == intent(k)) kind = k;
      // Other annotations are passed over silently; just those with a measuring intent can end up
      // in unsupported.
      if (!kind) continue;
      auto m = read_measurement(doc, *d, *kind, p, i);
      if (m) out.measurements.push_back(std::move(*m));
      else out.unsupported.push_back({m.error().message(), p, i});
    }
  }
  return out;
}

// The value cell holds the number from the reading, not the rounded value_text, and the unit has
// its own column. Page and index are counted from 1 here, unlike the fields they come from.
std::string csv(const std::vector<Measurement>& measurements) {
  std::string out = "Page,Index,Type,Value,Unit,Label,Author,Scale\r\n";
  for (const auto& m : measurements)
    out += std::to_string(plus_one(m.page_index)) + "," + std::to_string(plus_one(m.annot_index)) + "," +
           std::string(kind_word(m.reading.kind)) + "," + plain_number(m.reading.value) + "," +
           quoted(m.reading.unit) + "," + quoted(m.label) + "," + quoted(m.author) + "," +
           quoted(m.scale.ratio) + "\r\n";
  return out;
}

}  // namespace folium_measure
