// Scales, their measure dictionaries, page viewports and the view/user conversions.

#include "folium/measure/scale.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "folium/cos/utf8.hpp"
#include "folium/cos/number_array.hpp"
#include "plain_number.hpp"
#include "shared_checks.hpp"

namespace folium_measure {
namespace {

using folium_cos::object::Name;
using folium_cos::object::PdfString;
using folium_cos::object::Stream;
using folium_cos::utf8::to_utf32;

using detail::bad;
using detail::in_range;
using detail::point_in_range;
using detail::is_space;

// The isfinite test turns away NaN and infinity, and the lower bound turns away zero and
// negatives, so a factor that passes can be multiplied or divided by without vanishing.
bool good_factor(double f) { return std::isfinite(f) && f >= 1e-12 && f <= 1e12; }

bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

// The length limit counts code points, not bytes, so accented letters and symbols cost one each.
// An empty label is refused by the last test, because all_of over no characters is true, just as
// for a label made only of white space.
bool good_unit(std::string_view unit) {
  const auto cps = to_utf32(unit);
  if (cps.size() > 24) return false;
  if (std::ranges::any_of(cps, is_control)) return false;
  return !std::ranges::all_of(cps, is_space);
}

// The limit here is in bytes, unlike the one in good_unit. An empty ratio passes, which
// Scale::read needs, since text() gives an empty string when R is absent or is no string.
bool good_ratio(std::string_view ratio) {
  if (ratio.size() > 256) return false;
  return !std::ranges::any_of(to_utf32(ratio), is_control);
}

// Any kind other than Integer or Real gives nullopt, so callers can tell a missing number from a
// zero.
std::optional<double> number(const Object& o) {
  if (o.kind() == Object::Kind::Integer || o.kind() == Object::Kind::Real) return o.as_f64();
  return std::nullopt;
}

// Builds the one-element array that read_format accepts. Precision becomes a power of ten under D:
// 3 is written as F = D with D = 1000, which read_format finds at index 3 of its table. Precision
// 0 is written as F = R with no D, and reads back as 0.
Array number_format(const std::string& unit, double factor, std::uint8_t precision) {
  Dict d;
  d.set("Type", Object::name("NumberFormat"));
  d.set("U", PdfString::text(unit));
  d.set("C", factor);
  d.set("F", Object::name(precision > 0 ? "D" : "R"));
  if (precision > 0) {
    std::int64_t p = 1;
    for (int i = 0; i < precision; ++i) p *= 10;
    d.set("D", p);
  }
  d.set("FD", true);
  d.set("SS", PdfString::text(""));
  return Array{Object(std::move(d))};
}

// One number format as read_format reports it. The initial precision of 2 is what remains when the
// dictionary gives no usable D, while unit stays empty when U is missing or is no string.
struct Format {
  std::string unit;
  double factor = 0;
  std::uint8_t precision = 2;
};

// Both the entry and its single element are resolved, so each may be an indirect reference.
// Problems with the array, the F style, an unlisted power and the factor are errors, but a missing
// unit is left to Scale::validate, which refuses the empty label.
std::expected<Format, MeasureError> read_format(const Document& doc, const Dict& measure,
                                                std::string_view key) {
  const Object* entry = measure.get(key);
  if (!entry) return std::unexpected(bad(MeasureError::Kind::NoNumberFormat));
  const auto value = doc.resolve(*entry);
  const Array* array = value->as_array();
  if (!array) return std::unexpected(bad(MeasureError::Kind::NumberFormat));
  // Exactly one format is accepted. Several would split a value over units, such as feet and then
  // inches, and a Scale holds only one unit with one factor.
  if (array->size() != 1) return std::unexpected(bad(MeasureError::Kind::CompoundUnits));
  const auto element = doc.resolve((*array)[0]);
  const Dict* nf = element->dict_view();
  if (!nf) return std::unexpected(bad(MeasureError::Kind::NumberFormatDictionary));
  Format out;
  bool read_d = true;
  // A missing F, or one that is not a name, is treated like D. With R the value is rounded to a
  // whole number, so any D entry beside it is ignored.
  if (const Object* f = nf->get("F"); f && f->as_name()) {
    if (*f->as_name() == "R") {
      out.precision = 0;
      read_d = false;
    } else if (*f->as_name() != "D") {
      return std::unexpected(bad(MeasureError::Kind::FractionalFormat));
    }
  }
  if (read_d) {
    if (const Object* d = nf->get("D"); d && number(*d)) {
      const double v = *number(*d);
      // Only a whole number is looked up in the table. A fractional or non-finite D leaves the
      // precision at 2, whereas a whole number outside the table, such as 8 or 50, is an error.
      if (std::isfinite(v) && v == std::floor(v)) {
        static constexpr double powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
        const auto* hit = std::ranges::find(powers, v);
        if (hit == std::end(powers))
          return std::unexpected(bad(MeasureError::Kind::UnsupportedPrecision));
        // The position in the table is the count of decimals: 100 is found at index 2, so the
        // precision is 2. The table ends at a million, which matches the limit of 6 in
        // Scale::validate.
        out.precision = static_cast<std::uint8_t>(hit - std::begin(powers));
      }
    }
  }
  if (const Object* u = nf->get("U"); u && u->as_string()) out.unit = u->as_string()->to_text();
  const Object* c = nf->get("C");
  if (!c || !number(*c)) return std::unexpected(bad(MeasureError::Kind::NoConversionFactor));
  out.factor = *number(*c);
  return out;
}

// The four numbers of a resolved BBox, all finite.
std::optional<std::array<double, 4>> bbox_of(const Document& doc, const Dict& viewport) {
  const Object* entry = viewport.get("BBox");
  if (!entry) return std::nullopt;
  return folium_cos::document::finite_numbers<4>(doc, *entry);
}

}  // namespace

// A scale with the same factor on both axes, where x_factor already carries points to the unit and
// the distance and area factors stay 1. The result goes through validate, so a caller never gets a
// Scale that dictionary() would refuse.
std::expected<Scale, MeasureError> Scale::make(double units_per_point, std::string unit,
                                               std::uint8_t precision) {
  Scale s;
  // The area label must be built before unit is moved from below. It is two characters longer than
  // the unit and meets the same limit of 24, so a unit given to make can have at most 22 code
  // points.
  s.area_unit = unit + "^2";
  s.ratio = "1 pt = " + plain_number(units_per_point) + " " + unit;
  s.unit = std::move(unit);
  s.x_factor = s.y_factor = units_per_point;
  s.distance_factor = s.area_factor = 1.0;
  s.precision = precision;
  if (auto ok = s.validate(); !ok) return std::unexpected(std::move(ok.error()));
  return s;
}

// The one gate for scales that are made, read or written. It checks the area label as well as the
// unit, because a scale read from a document has an area label of its own.
std::expected<void, MeasureError> Scale::validate() const {
  for (double f : {x_factor, y_factor, distance_factor, area_factor})
    if (!good_factor(f)) return std::unexpected(bad(MeasureError::Kind::ScaleFactors));
  if (precision > 6) return std::unexpected(bad(MeasureError::Kind::Precision));
  if (!good_unit(unit) || !good_unit(area_unit))
    return std::unexpected(bad(MeasureError::Kind::UnitLabel));
  if (!good_ratio(ratio)) return std::unexpected(bad(MeasureError::Kind::ScaleRatio));
  return {};
}

// Divides the known distance by the length between the points. Points (0, 0) and (30, 40) lie 50
// apart, so a distance of 100 m gives 2 units per point and the ratio "1 pt = 2 m".
std::expected<Scale, MeasureError> Scale::calibrate(Point a, Point b, double distance_, std::string unit,
                                                    std::uint8_t precision) {
  if (!point_in_range(a) || !point_in_range(b))
    return std::unexpected(bad(MeasureError::Kind::Geometry));
  // Written as a negated comparison after the finite test, so zero, negative, infinite and NaN
  // distances all end in the same error.
  if (!std::isfinite(distance_) || !(distance_ > 0))
    return std::unexpected(bad(MeasureError::Kind::CalibrationDistance));
  const double h = distance(a, b);
  // Points closer than this would make the quotient huge or a division by zero, so they are
  // refused before make is called.
  if (h < 1e-6) return std::unexpected(bad(MeasureError::Kind::CalibrationPoints));
  return make(distance_ / h, std::move(unit), precision);
}

std::expected<Dict, MeasureError> Scale::dictionary() const {
  if (auto ok = validate(); !ok) return std::unexpected(std::move(ok.error()));
  Dict d;
  d.set("Type", Object::name("Measure"));
  d.set("Subtype", Object::name("RL"));
  d.set("R", PdfString::text(ratio));
  d.set("X", number_format(unit, x_factor, precision));
  // Y is written only when the axes differ, and read takes the X factor for both when Y is absent.
  // CYX is 1 because y_factor is already in the same unit as x_factor, so read multiplies by 1 and
  // gets y_factor back.
  if (y_factor != x_factor) {
    d.set("Y", number_format(unit, y_factor, precision));
    d.set("CYX", 1.0);
  }
  d.set("D", number_format(unit, distance_factor, precision));
  d.set("A", number_format(area_unit, area_factor, precision));
  return d;
}

std::expected<Scale, MeasureError> Scale::read(const Document& doc, const Object& value) {
  const auto resolved = doc.resolve(value);
  const Dict* measure = resolved->dict_view();
  if (!measure) return std::unexpected(bad(MeasureError::Kind::MeasureDictionary));
  // Only a Subtype that is a name other than RL is refused. A dictionary with no Subtype goes on
  // and must then prove itself through its number formats.
  if (const Object* sub = measure->get("Subtype"); sub && sub->as_name() && *sub->as_name() != "RL")
    return std::unexpected(bad(MeasureError::Kind::NotRectilinear));
  auto x = read_format(doc, *measure, "X");
  if (!x) return std::unexpected(std::move(x.error()));
  double y_factor = x->factor;
  if (measure->get("Y")) {
    auto y = read_format(doc, *measure, "Y");
    if (!y) return std::unexpected(std::move(y.error()));
    const Object* cyx = measure->get("CYX");
    if (!cyx || !number(*cyx)) return std::unexpected(bad(MeasureError::Kind::NoCyx));
    // CYX converts the Y unit to the X unit, so the Scale needs one unit only. A Y factor of 3
    // with a CYX of 0.5 gives 1.5. A product out of range, zero included, is caught by validate
    // below.
    y_factor = y->factor * *number(*cyx);
  }
  auto d = read_format(doc, *measure, "D");
  if (!d) return std::unexpected(std::move(d.error()));
  // The distance factor is applied to lengths already in the X unit, so a second label here would
  // mean a conversion that Scale has no field for.
  if (d->unit != x->unit) return std::unexpected(bad(MeasureError::Kind::MixedUnits));
  auto a = read_format(doc, *measure, "A");
  if (!a) return std::unexpected(std::move(a.error()));
  Scale s;
  s.unit = x->unit;
  s.area_unit = a->unit;
  s.ratio = text(*measure, "R");
  s.x_factor = x->factor;
  s.y_factor = y_factor;
  s.distance_factor = d->factor;
  s.area_factor = a->factor;
  // The precision comes from the distance format alone; those of X, Y and A are read but dropped.
  s.precision = d->precision;
  if (auto ok = s.validate(); !ok) return std::unexpected(std::move(ok.error()));
  return s;
}

std::expected<folium_model::Page, MeasureError> page(const Document& doc, std::size_t index) {
  const auto list = folium_model::page_list(doc);
  // A page list that can't be read and an index past its end give the same error.
  if (!list || index >= list->size())
    return std::unexpected(bad(MeasureError::Kind::NoMeasurementPage));
  return (*list)[index];
}

namespace {

// The page at `page_index`, once `at` is a point the page's conversions can take.
std::expected<folium_model::Page, MeasureError> page_at_point(const Document& doc,
                                                              std::size_t page_index, Point at) {
  if (!point_in_range(at)) return std::unexpected(bad(MeasureError::Kind::Geometry));
  return page(doc, page_index);
}

// What the view and user conversions of a page turn on: its displayed height and the
// matrix from its user space to the view.
struct ViewFrame {
  // Kept with the matrix because both conversions flip y against the displayed height of the same
  // page.
  double height;
  folium_content::Matrix matrix;
};

// Refuses a point out of range before the page is looked up, so both conversions share one check
// and report the same errors.
std::expected<ViewFrame, MeasureError> view_frame(const Document& doc, std::size_t page_index,
                                                  Point at) {
  auto p = page_at_point(doc, page_index, at);
  if (!p) return std::unexpected(std::move(p.error()));
  return ViewFrame{p->display_size(doc).height, p->view_matrix(doc)};
}

}  // namespace

std::string text(const Dict& dict, std::string_view key) {
  const Object* v = dict.get(key);
  if (v && v->as_string()) return v->as_string()->to_text();
  return {};
}

Array nums(double a, double b, double c, double d) { return Array{a, b, c, d}; }

double distance(Point a, Point b) { return std::hypot(b[0] - a[0], b[1] - a[1]); }

std::expected<void, MeasureError> set_scale(Document& doc, std::size_t page_index,
                                            std::array<double, 4> rect, const std::string& name,
                                            const Scale& scale) {
  if (!std::ranges::all_of(rect, in_range))
    return std::unexpected(bad(MeasureError::Kind::Geometry));
  // The corners must be in order, lower left first, and a box without width or height is refused.
  // The limit on the name counts bytes.
  if (name.size() > 256 || !(rect[0] < rect[2]) || !(rect[1] < rect[3]))
    return std::unexpected(bad(MeasureError::Kind::Viewport));
  auto p = page(doc, page_index);
  if (!p) return std::unexpected(std::move(p.error()));
  Array list;
  const Object* vp = p->dict.get("VP");
  std::optional<folium_cos::object::ObjRef> vp_ref;
  if (vp) {
    // Whether VP is a reference decides where the list is stored at the end, so this is noted
    // before resolving hides it.
    vp_ref = vp->as_ref();
    const auto resolved = doc.resolve(*vp);
    const Array* existing = resolved->as_array();
    if (!existing) return std::unexpected(bad(MeasureError::Kind::PageViewports));
    if (existing->size() >= 1024) return std::unexpected(bad(MeasureError::Kind::TooManyViewports));
    // The list is copied and the copy extended. Nothing is written to the document until the
    // scale's dictionary has been built, so an error up to that point leaves the page as it was.
    list = *existing;
  }
  auto measure = scale.dictionary();
  if (!measure) return std::unexpected(std::move(measure.error()));
  Dict viewport;
  viewport.set("Type", Object::name("Viewport"));
  viewport.set("BBox", nums(rect[0], rect[1], rect[2], rect[3]));
  viewport.set("Name", PdfString::text(name));
  viewport.set("Measure", std::move(*measure));
  list.push_back(std::move(viewport));
  if (vp_ref) {
    // A VP held by reference is replaced in its own object, so the page dictionary keeps pointing
    // to it. A direct or absent VP is set in the page dictionary instead.
    doc.set(vp_ref->num, vp_ref->gen, std::move(list));
    return {};
  }
  auto stored = doc.update_dict(p->reference.num, p->reference.gen,
                                [&](Dict& d) { d.set("VP", std::move(list)); });
  if (!stored) return std::unexpected(MeasureError::cos_error(stored.error()));
  return {};
}

std::expected<Scale, MeasureError> scale_at_or(const Document& doc, std::size_t page_index,
                                               Point at, double units_per_point,
                                               const std::string& unit) {
  auto p = page_at_point(doc, page_index, at);
  if (!p) return std::unexpected(std::move(p.error()));
  if (const Object* vp = p->dict.get("VP")) {
    const auto resolved = doc.resolve(*vp);
    const Array* list = resolved->as_array();
    if (!list) return std::unexpected(bad(MeasureError::Kind::PageViewports));
    // Searched from the back, so where viewports overlap the last in the list wins. set_scale
    // appends, which lets a newly set scale take effect over older ones.
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
      const auto viewport = doc.dict(*it);
      if (!viewport) continue;
      const auto box = bbox_of(doc, *viewport);
      if (!box) continue;
      const auto [x0, y0, x1, y1] = *box;
      // The corners of a stored box may come in either order, hence min and max. A point on the
      // edge counts as inside.
      if (at[0] < std::min(x0, x1) || at[0] > std::max(x0, x1) || at[1] < std::min(y0, y1) ||
          at[1] > std::max(y0, y1))
        continue;
      const Object* measure = viewport->get("Measure");
      // The topmost box that holds the point decides. Without a Measure it is an error, and
      // neither a viewport beneath it nor the fallback scale is tried.
      if (!measure) return std::unexpected(bad(MeasureError::Kind::ViewportWithoutScale));
      return Scale::read(doc, *measure);
    }
  }
  double f = 1;
  if (const Object* uu = p->dict.get("UserUnit")) {
    // A UserUnit below 1 or not a number is ignored. With 0.5 units per point and a UserUnit of 2,
    // one user space unit measures 1.0.
    if (const auto n = number(*doc.resolve(*uu)); n && *n >= 1) f = std::min(*n, 75000.0);
  }
  return Scale::make(units_per_point * f, unit, 2);
}

std::expected<Point, MeasureError> view_to_user(const Document& doc, std::size_t page_index,
                                                Point view) {
  const auto frame = view_frame(doc, page_index, view);
  if (!frame) return std::unexpected(frame.error());
  const double h = frame->height;
  const auto& m = frame->matrix;
  // View y runs down from the top while the matrix expects y running up. With a height of 800, the
  // view point (10, 20) enters the matrix as (10, 780).
  const double y = h - view[1];
  const Point user{m.a * view[0] + m.c * y + m.e, m.b * view[0] + m.d * y + m.f};
  if (!point_in_range(user)) return std::unexpected(bad(MeasureError::Kind::Geometry));
  return user;
}

std::expected<Point, MeasureError> user_to_view(const Document& doc, std::size_t page_index,
                                                Point user) {
  const auto frame = view_frame(doc, page_index, user);
  if (!frame) return std::unexpected(frame.error());
  const double h = frame->height;
  const auto& m = frame->matrix;
  // Undoes the matrix that view_to_user applies, by solving its two equations with the
  // determinant. A determinant near zero means the matrix flattens the page, so no single view
  // point answers to the user point.
  const double det = m.a * m.d - m.c * m.b;
  if (!std::isfinite(det) || std::abs(det) < 1e-12)
    return std::unexpected(bad(MeasureError::Kind::PageTransform));
  // The translation comes off first, because view_to_user adds it last. The flip of y is undone
  // only in the returned point.
  const double ux = user[0] - m.e;
  const double uy = user[1] - m.f;
  const double x = (m.d * ux - m.c * uy) / det;
  const double y_up = (m.a * uy - m.b * ux) / det;
  return Point{x, h - y_up};
}

}  // namespace folium_measure
