// Moving and resizing comments, and their text: a text box's rich text and the box that
// fits its new text.

#include <algorithm>
#include <cmath>

#include "edit_common.hpp"
#include "folium/annot/appearance.hpp"
#include "folium/annot/edit.hpp"
#include "folium/annot/upkeep.hpp"
#include "folium/cos/xml_text.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_annot {
namespace {

using detail::dict_for_change;
using detail::direct_nums;
using detail::valid;
using folium_cos::object::PdfString;

// Both a side that is too short and a coordinate refused by `valid` end in this error, so a caller
// can't tell the two apart.
AnnotError too_small() { return AnnotError::of(AnnotError::Kind::RectangleTooSmall); }

// The comment at (page, index), refused when locked.
std::expected<ObjRef, AnnotError> unlocked(Document& doc, std::size_t page, std::size_t index) {
  // Moving and resizing come through here before they read the dictionary, so a locked comment is
  // refused before anything has been changed.
  auto found = annot_ref(doc, page, index);
  if (!found) return std::unexpected(found.error());
  if (flags(doc, found->second) & detail::LOCKED) return std::unexpected(detail::locked_error());
  return found->second;
}

// Shifts the numbers of a direct array: pairs (x at even places), only the first `limit`.
void shift(Dict& d, std::string_view key, Point by, std::size_t limit) {
  // A missing key or a value that isn't an array leaves the dictionary untouched, so callers can
  // name every geometry key without checking the subtype first. With `by` {10, 5}, [1 2 3 4]
  // becomes [11 7 13 9].
  Object* o = d.get_mut(key);
  Array* a = o ? o->as_array_mut() : nullptr;
  if (!a) return;
  for (std::size_t i = 0; i < a->size() && i < limit; ++i) {
    Object& e = (*a)[i];
    // An element that isn't a number is kept and still counts as a place, so the x/y alternation
    // of the ones after it holds.
    if (detail::is_number(e)) e = Object(*e.as_f64() + (i % 2 == 0 ? by[0] : by[1]));
  }
}

// Maps the strokes linearly from their own bounds into the new rectangle, keeping the old margins
// between points and Rect unscaled. With strokes spanning x 10 to 20 in a Rect from 8 to 23, the
// margins are 2 and 3; a new Rect from 0 to 45 leaves 2 to 42 for the strokes, so x 15 lands on
// 22.
std::expected<void, AnnotError> resize_ink(Document& doc, ObjRef ref, Dict d, const Rect& rect,
                                           const Meta& meta) {
  const auto strokes = detail::ink_strokes(doc, d);
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starting from the infinities lets the first point set both bounds. If there were no point they
  // would stay infinite, which is why `any` is checked before they are used.
  Point pmin{inf, inf};
  Point pmax{-inf, -inf};
  bool any = false;
  for (const auto& s : strokes)
    for (const Point& p : s) {
      any = true;
      for (int k = 0; k < 2; ++k) {
        pmin[k] = std::min(pmin[k], p[k]);
        pmax[k] = std::max(pmax[k], p[k]);
      }
    }
  if (!any) return std::unexpected(AnnotError::of(AnnotError::Kind::NoStrokes));

  // Without a usable Rect the points' own bounds stand in for it, which makes all margins zero.
  Point rmin = pmin;
  Point rmax = pmax;
  if (const Object* r = d.get("Rect")) {
    const auto arr = doc.resolve(*r);
    if (const Array* a = arr->as_array()) {
      std::vector<double> v;
      bool all = true;
      for (const Object& e : *a) {
        // Each coordinate is resolved by itself, since an array may hold references to numbers.
        const auto x = doc.resolve(e);
        if (detail::is_number(*x)) v.push_back(*x->as_f64());
        else all = false;
      }
      if (all && v.size() == 4) {
        const Rect n = detail::normalised({v[0], v[1], v[2], v[3]});
        rmin = {n[0], n[1]};
        rmax = {n[2], n[3]};
      }
    }
  }
  Point lo{};
  Point hi{};
  for (int k = 0; k < 2; ++k) {
    // A stroke that reaches outside the old Rect would give a negative margin and be mapped
    // outside the new one; zero puts it on the edge instead.
    lo[k] = std::max(pmin[k] - rmin[k], 0.0);
    hi[k] = std::max(rmax[k] - pmax[k], 0.0);
  }
  for (double v : rect)
    if (!valid(v)) return std::unexpected(too_small());
  const Rect n = detail::normalised(rect);
  const Point nmin{n[0], n[1]};
  const Point nmax{n[2], n[3]};
  Point inner_lo{};
  Point inner_hi{};
  for (int k = 0; k < 2; ++k) {
    if (nmax[k] - nmin[k] < 1) return std::unexpected(too_small());
    inner_lo[k] = nmin[k] + lo[k];
    inner_hi[k] = nmax[k] - hi[k];
    // The kept margins have to fit into the new rectangle. Equality passes: the strokes then
    // collapse to one coordinate on that axis.
    if (inner_hi[k] < inner_lo[k]) return std::unexpected(too_small());
  }
  Array list;
  for (const auto& s : strokes) {
    std::vector<Point> mapped;
    mapped.reserve(s.size());
    for (const Point& p : s) {
      // A perfectly horizontal or vertical drawing has no extent on one axis; dividing by it would
      // give NaN, so such points go to the middle of the inner range.
      Point q{};
      for (int k = 0; k < 2; ++k)
        q[k] = pmax[k] > pmin[k]
                   ? (p[k] - pmin[k]) / (pmax[k] - pmin[k]) * (inner_hi[k] - inner_lo[k]) + inner_lo[k]
                   : (inner_lo[k] + inner_hi[k]) / 2;
      mapped.push_back(q);
    }
    list.emplace_back(detail::stroke_array(mapped));
  }
  d.set("InkList", Object(std::move(list)));
  d.set("Rect", Object(num_array(n)));
  touch(d, meta);
  // `set_appearance` is given only the reference, so the new strokes and Rect must be in the
  // document before it runs.
  detail::store_dict(doc, ref, std::move(d));
  return set_appearance(doc, ref);
}

// Writes #RRGGBB with each channel rounded: {1, 0.5, 0} gives 127.5 for green, rounded to 128, and
// so "#FF8000".
std::string hex_colour(const Color& c) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (double v : c) {
    // `std::clamp` would pass NaN through, and converting NaN to int is undefined, so it counts as
    // 0.
    const double clamped = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    const int byte = std::clamp(static_cast<int>(std::round(clamped * 255)), 0, 255);
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

}  // namespace

// Shifts every coordinate the annotation carries by the same offset. The appearance isn't rebuilt:
// Rect keeps its size, and a viewer places the appearance by Rect, so the picture moves along with
// it.
std::expected<void, AnnotError> move_annotation(Document& doc, std::size_t page, std::size_t index,
                                                Point offset, const Meta& meta) {
  if (!valid(offset[0]) || !valid(offset[1]))
    return std::unexpected(AnnotError::of(AnnotError::Kind::InvalidOffset));
  auto ref = unlocked(doc, page, index);
  if (!ref) return std::unexpected(ref.error());
  auto d = dict_for_change(doc, *ref);
  if (!d) return std::unexpected(d.error());
  // Read now, because `d` is moved into the document before the popup gets its turn.
  const auto popup = d->reference("Popup");
  constexpr std::size_t all = static_cast<std::size_t>(-1);
  shift(*d, "Rect", offset, 4);
  shift(*d, "QuadPoints", offset, all);
  shift(*d, "L", offset, 4);
  shift(*d, "CL", offset, all);
  shift(*d, "Vertices", offset, all);
  // InkList is an array of arrays, one per stroke, which `shift` doesn't descend into. Even places
  // are x and odd places y within each stroke.
  if (Object* ink = d->get_mut("InkList")) {
    if (Array* strokes = ink->as_array_mut()) {
      for (Object& s : *strokes) {
        if (Array* nums = s.as_array_mut()) {
          for (std::size_t i = 0; i < nums->size(); ++i) {
            Object& e = (*nums)[i];
            if (detail::is_number(e)) e = Object(*e.as_f64() + offset[i % 2]);
          }
        }
      }
    }
  }
  touch(*d, meta);
  detail::store_dict(doc, *ref, std::move(*d));
  // The popup is an object of its own with its own Rect and would otherwise stay behind. It is
  // changed through a copy, and `meta` is not applied to it.
  if (popup) {
    const auto obj = doc.get(popup->num);
    if (const Dict* pd = obj->dict_view()) {
      Dict copy = *pd;
      shift(copy, "Rect", offset, 4);
      detail::store_dict(doc, *popup, std::move(copy));
    }
  }
  return {};
}

std::expected<void, AnnotError> set_rect(Document& doc, std::size_t page, std::size_t index,
                                         const Rect& rect, const Meta& meta) {
  auto ref = unlocked(doc, page, index);
  if (!ref) return std::unexpected(ref.error());
  auto d = dict_for_change(doc, *ref);
  if (!d) return std::unexpected(d.error());
  const std::string subtype = detail::subtype_of(*d);
  // Ink has to move its points as well as Rect, so it takes its own path.
  if (subtype == "Ink") return resize_ink(doc, *ref, std::move(*d), rect, meta);
  if (subtype == "Stamp") {
    for (double v : rect)
      if (!valid(v)) return std::unexpected(too_small());
    const Rect n = detail::normalised(rect);
    // A stamp needs only a positive width and height, not the full unit asked of other types: 0.5
    // wide is accepted here. Its existing picture is kept, since a viewer scales the appearance to
    // Rect.
    if (!(n[0] < n[2]) || !(n[1] < n[3])) return std::unexpected(too_small());
    d->set("Rect", Object(num_array(n)));
    touch(*d, meta);
    detail::store_dict(doc, *ref, std::move(*d));
    return {};
  }
  if (subtype == "Square" || subtype == "Circle" || subtype == "FreeText")
    return apply_text_box(doc, *ref, rect, meta, false);
  return std::unexpected(AnnotError::not_resizable(subtype));
}

// `rect` is the box around the text alone. For a callout, the stored Rect is larger, because it
// must also hold the line, and RD records the difference.
std::expected<void, AnnotError> apply_text_box(Document& doc, ObjRef ref, const Rect& rect,
                                               const Meta& meta, bool draw) {
  for (double v : rect)
    if (!valid(v)) return std::unexpected(too_small());
  const Rect b = detail::normalised(rect);
  if (b[2] - b[0] < 1 || b[3] - b[1] < 1) return std::unexpected(too_small());
  auto d = dict_for_change(doc, ref);
  if (!d) return std::unexpected(d.error());
  const auto cl = direct_nums(*d, "CL");
  // Only a line of three points (start, knee, end at the box) is laid out again; any other CL
  // stays as it is and Rect becomes the plain box.
  if (cl && cl->size() == 6) {
    const double x1 = (*cl)[0], y1 = (*cl)[1], x2 = (*cl)[2], y2 = (*cl)[3];
    Point end{};
    const double mid_y = (b[1] + b[3]) / 2;
    const double mid_x = (b[0] + b[2]) / 2;
    // The line meets the middle of the side that faces the knee. For a box from (100, 50) to (200,
    // 90), a knee at (80, 70) ends at (100, 70), and one at (150, 120) ends at (150, 90). A knee
    // inside the box goes to the bottom edge.
    if (x2 < b[0]) end = {b[0], mid_y};
    else if (x2 > b[2]) end = {b[2], mid_y};
    else end = {mid_x, y2 > b[3] ? b[3] : b[1]};
    const double w = detail::direct_border(*d).value_or(1.0);
    // Room for half the stroke, a line ending of 3w + 6 (the size `line_end` draws) and one spare
    // unit: 10.5 for a width of 1.
    const double m = 0.5 * w + (3 * w + 6) + 1;
    const Rect r{detail::lesser(b[0], std::min(x1, x2) - m), detail::lesser(b[1], std::min(y1, y2) - m),
                 detail::greater(b[2], std::max(x1, x2) + m), detail::greater(b[3], std::max(y1, y2) + m)};
    d->set("Rect", Object(num_array(r)));
    const std::array<double, 6> line{x1, y1, x2, y2, end[0], end[1]};
    d->set("CL", Object(num_array(line)));
    // The insets lead from Rect back to the text box; `set_contents` applies them to recover it.
    // None is negative, as Rect encloses the box.
    const std::array<double, 4> rd{b[0] - r[0], b[1] - r[1], r[2] - b[2], r[3] - b[3]};
    d->set("RD", Object(num_array(rd)));
  } else {
    d->set("Rect", Object(num_array(b)));
    // Rect is the text box itself now, so insets left from an earlier callout would shrink it
    // wrongly.
    d->remove("RD");
  }
  touch(*d, meta);
  detail::store_dict(doc, ref, std::move(*d));
  return draw ? draw_appearance(doc, ref) : set_appearance(doc, ref);
}

// Rebuilds the default style (DS) and rich text (RC) from Contents, DA and Q, so it must run after
// those are set. Both strings are replaced whole; earlier formatting of single words is lost.
void rich_text(Dict& annot) {
  std::string text;
  if (const Object* c = annot.get("Contents"))
    if (const auto* s = c->as_string()) text = s->to_text();
  const auto look = appearance::parse_da(annot);
  std::string align = "left";
  if (const Object* q = annot.get("Q")) {
    std::optional<std::int64_t> v;
    // A whole real such as 1.0 counts like the integer 1; any value other than 1 or 2 keeps the
    // text on the left.
    if (q->kind() == Object::Kind::Integer) v = q->as_int();
    else if (const auto r = std::get_if<double>(&q->value); r && std::isfinite(*r) && std::trunc(*r) == *r)
      v = static_cast<std::int64_t>(*r);
    if (v == 1) align = "center";
    else if (v == 2) align = "right";
  }
  const std::string size = n(look.size);
  const std::string colour = hex_colour(look.color);
  annot.set("DS", Object(PdfString::text("font: Helvetica " + size + "pt; text-align:" + align +
                                         "; color:" + colour)));
  std::string rc =
      "<?xml version=\"1.0\"?><body xmlns=\"http://www.w3.org/1999/xhtml\" "
      "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\" xfa:spec=\"2.0.2\" "
      "style=\"font-size:" +
      size + "pt;text-align:" + align + ";color:" + colour +
      ";font-weight:normal;font-style:normal;font-family:Helvetica;font-stretch:normal\">";
  // Each line becomes a paragraph, without its trailing carriage returns: "a\r\nb" gives two
  // paragraphs, a and b. Empty text still gives one empty paragraph.
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find('\n', at);
    std::string_view piece = std::string_view(text).substr(at, end == std::string::npos ? std::string::npos : end - at);
    while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    rc += "<p dir=\"ltr\">" + folium_cos::xml_text::escaped(piece) + "</p>";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  rc += "</body>";
  annot.set("RC", Object(PdfString::text(rc)));
}

std::expected<void, AnnotError> set_contents(Document& doc, std::size_t page, std::size_t index,
                                             std::string_view text, const Meta& meta) {
  auto found = annot_ref(doc, page, index);
  if (!found) return std::unexpected(found.error());
  const ObjRef ref = found->second;
  auto d = dict_for_change(doc, ref);
  if (!d) return std::unexpected(d.error());
  const bool text_box = d->name("Subtype") == std::optional<std::string_view>("FreeText");
  d->set("Contents", Object(PdfString::text(text)));
  // For other types, rich text of the old wording would contradict the new Contents, so it is
  // dropped.
  if (text_box) rich_text(*d);
  else d->remove("RC");
  touch(*d, meta);
  detail::store_dict(doc, ref, std::move(*d));
  if (!text_box) return {};

  // `d` has been moved from, so the values for measuring are read back from the document.
  const Dict stored = annot_dict(doc, ref);
  const double s = appearance::parse_da(stored).size;
  const auto border = detail::direct_border(stored);
  // Padding of both sides together, border included: a border of 1 gives 6, the same as when none
  // is given.
  const double p = border ? (*border + 2) * 2 : 6.0;
  const Object* r = stored.get("Rect");
  const Array* ra = r ? r->as_array() : nullptr;
  std::optional<Rect> box;
  if (ra && ra->size() == 4 &&
      std::all_of(ra->begin(), ra->end(), [](const Object& o) {
        return detail::is_number(o) && std::isfinite(*o.as_f64());
      })) {
    box = Rect{*(*ra)[0].as_f64(), *(*ra)[1].as_f64(), *(*ra)[2].as_f64(), *(*ra)[3].as_f64()};
    // Rect of a callout also covers its line, so the RD insets are taken off to get the text box.
    // Without usable insets the box can't be told apart, and the comment is only redrawn in place.
    if (stored.contains("CL")) {
      const Object* rd = stored.get("RD");
      const Array* rda = rd ? rd->as_array() : nullptr;
      if (rda && rda->size() == 4 && std::all_of(rda->begin(), rda->end(), [](const Object& o) {
            return detail::is_number(o) && *o.as_f64() >= 0;
          })) {
        (*box)[0] += *(*rda)[0].as_f64();
        (*box)[1] += *(*rda)[1].as_f64();
        (*box)[2] -= *(*rda)[2].as_f64();
        (*box)[3] -= *(*rda)[3].as_f64();
      } else {
        box.reset();
      }
    }
  }
  if (!box) return draw_appearance(doc, ref);
  const auto [x0, y0, x1, y1] = *box;
  double width = x1 - x0;
  // A box with no usable width, including one with its x corners swapped, is sized from its
  // longest line, between 40 and 300 units.
  if (!std::isfinite(width) || width < 1) {
    double widest = 0;
    for (std::string_view line : folium_fonts::split_lines(text))
      widest = std::max(widest, folium_fonts::standard_text_width("Helvetica", line, s));
    width = std::clamp(widest + p + 4, 40.0, 300.0);
  }
  const std::size_t lines =
      std::max<std::size_t>(folium_fonts::wrap(text, s, std::max(width - p, 1.0)).size(), 1);
  const double left = std::min(x0, x1);
  const double top = std::max(y0, y1);
  // The top left corner stays put and the box grows or shrinks downwards. Three lines at size 12
  // with padding 6 take 43.2 + 6 + 2 = 51.2 units.
  const Rect fitted{left, top - 1.2 * s * static_cast<double>(lines) - p - 2, left + width, top};
  return apply_text_box(doc, ref, fitted, meta, true);
}

}  // namespace folium_annot
