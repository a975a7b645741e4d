// The readers and content writers every generated appearance is assembled from.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "folium/annot/appearance.hpp"
#include "src/objects.hpp"
#include "folium/cos/utf8.hpp"

namespace folium_annot::appearance {
namespace {

using folium_cos::object::Name;

using detail::is_number;
using detail::numbers_of;


// A number in the plain decimal syntax: sign, digits, point and fraction, exponent.
std::optional<double> parse_number(std::string_view token) {
  std::string_view body = token;
  // `std::from_chars` doesn't accept a leading plus sign, so it is taken off first.
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  if (body.empty()) return std::nullopt;
  const std::string_view digits = body.front() == '-' ? body.substr(1) : body;
  // The first character is checked because `std::from_chars` would also read words such as "inf"
  // and "nan" as numbers.
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
    return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  // The whole token has to be used up: "12pt" is refused rather than read as 12, and so is a
  // number too large for a double.
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return value;
}

void append_point(std::string& out, Point p) {
  out += n(p[0]);
  out += ' ';
  out += n(p[1]);
}

// Cosines and sines of the angles that arrowheads and slashes are turned by, ready to pass to
// `turn`.
constexpr double COS30 = 0.8660254037844387;
constexpr double SIN30 = 0.49999999999999994;
constexpr double COS45 = 0.7071067811865476;
// Distance of a Bézier control point from the end of a quarter circle, as a share of the radius.
constexpr double KAPPA = 0.55228475;

// Rotates `u` counter-clockwise by the angle with cosine `c` and sine `s`: (1, 0) with c = 0, s =
// 1 becomes (0, 1). A negative `s` turns it clockwise.
Point turn(Point u, double c, double s) { return {u[0] * c - u[1] * s, u[0] * s + u[1] * c}; }

}  // namespace

// All or nothing: a missing key, a value that isn't an array or a single element that isn't a
// number gives no result, so callers never see a shortened list.
std::optional<std::vector<double>> nums(const Dict& dict, std::string_view key) {
  const Object* entry = dict.get(key);
  const Array* arr = entry ? entry->as_array() : nullptr;
  if (!arr) return std::nullopt;
  return numbers_of(*arr);
}

// Keeps "no colour" apart from "bad colour": a missing key or an empty array is an empty optional,
// while a wrong count or a non-number is an error. Components are passed on without clamping.
std::expected<std::optional<Color>, InvalidColor> color(const Dict& dict, std::string_view key) {
  if (!dict.contains(key)) return std::optional<Color>{};
  const auto v = nums(dict, key);
  if (!v) return std::unexpected(InvalidColor{});
  switch (v->size()) {
    case 0:
      return std::optional<Color>{};
    case 1:
      return Color{(*v)[0], (*v)[0], (*v)[0]};
    case 3:
      return Color{(*v)[0], (*v)[1], (*v)[2]};
    case 4: {
      // CMYK to RGB, with black scaling down what each ink leaves: (0, 0.5, 1, 0.2) has k = 0.8
      // and gives (0.8, 0.4, 0).
      const double k = 1 - (*v)[3];
      return Color{(1 - (*v)[0]) * k, (1 - (*v)[1]) * k, (1 - (*v)[2]) * k};
    }
    default:
      return std::unexpected(InvalidColor{});
  }
}

// A numeric W in BS wins over the third number of Border, and 1 is the default when neither is
// there. A negative or NaN width is 0, and doesn't fall through to the next source.
double border_width(const Dict& annot) {
  if (const Object* bs = annot.get("BS")) {
    if (const Dict* d = bs->dict_view()) {
      if (const Object* w = d->get("W"); w && is_number(*w)) {
        const double v = *w->as_f64();
        return std::isnan(v) || v < 0 ? 0.0 : v;
      }
    }
  }
  if (const auto border = nums(annot, "Border"); border && border->size() >= 3) {
    const double v = (*border)[2];
    return std::isnan(v) || v < 0 ? 0.0 : v;
  }
  return 1;
}

std::string dash(const Dict& annot) {
  const Object* bs = annot.get("BS");
  const Dict* d = bs ? bs->dict_view() : nullptr;
  // Only the dashed style D yields an operator; any other style returns an empty string, which can
  // be added to a content stream without effect.
  if (!d || d->name("S") != std::optional<std::string_view>("D")) return {};
  std::vector<double> pattern{3};
  // An empty pattern, or one with a negative or NaN entry, is replaced by the default, giving "[3]
  // 0 d".
  if (const auto given = nums(*d, "D"); given && !given->empty() &&
                                        std::all_of(given->begin(), given->end(),
                                                    [](double v) { return v >= 0; }))
    pattern = *given;
  std::string out = "[";
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (i) out += ' ';
    out += n(pattern[i]);
  }
  out += "] 0 d\n";
  return out;
}

// Reads size and colour from the DA string by looking back from each operator to its operands.
// Later operators override earlier ones, and whatever isn't found or can't be read keeps the
// `TextLook` default.
TextLook parse_da(const Dict& annot) {
  TextLook look;
  const Object* da = annot.get("DA");
  const auto* str = da ? da->as_string() : nullptr;
  if (!str) return look;
  // The tokens below are views into this string, so it has to outlive them.
  const std::string text = folium_cos::utf8::lossy_utf8(str->bytes);
  std::vector<std::string_view> tokens;
  {
    std::size_t i = 0;
    std::size_t start = std::string::npos;
    const std::string_view all(text);
    while (i < all.size()) {
      // `next_char` moves `i` past the character, so its start is kept to end the token before the
      // white space.
      const std::size_t at = i;
      const char32_t c = folium_cos::utf8::next_char(all, i);
      if (folium_cos::utf8::is_white_space(c)) {
        if (start != std::string::npos) tokens.push_back(all.substr(start, at - start));
        start = std::string::npos;
      } else if (start == std::string::npos) {
        start = at;
      }
    }
    if (start != std::string::npos) tokens.push_back(all.substr(start));
  }
  if (tokens.size() < 2) return look;
  // Starting at 1 guarantees one token before the operator; "rg" needs three and checks for that
  // itself. In "/Helv 12 Tf 1 0 0 rg", Tf takes 12 as the size and rg takes the three numbers
  // before it as red.
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    if (tokens[k] == "g") {
      if (auto v = parse_number(tokens[k - 1])) look.color = {*v, *v, *v};
    } else if (tokens[k] == "rg" && k >= 3) {
      auto r = parse_number(tokens[k - 3]);
      auto g = parse_number(tokens[k - 2]);
      auto b = parse_number(tokens[k - 1]);
      if (r && g && b) look.color = {*r, *g, *b};
    } else if (tokens[k] == "Tf") {
      if (auto v = parse_number(tokens[k - 1]); v && *v > 0) look.size = *v;
    }
  }
  // The cap bounds the text measuring and box fitting that are built on this size.
  look.size = std::min(look.size, 400.0);
  for (double& c : look.color) c = std::isnan(c) ? 0.0 : std::clamp(c, 0.0, 1.0);
  return look;
}

int picture_turn(const Dict& annot) {
  const Object* entry = annot.get("FLPictureRotate");
  if (!entry) return 0;
  const auto v = entry->as_int();
  if (!v) return 0;
  // The remainder keeps the sign of the dividend in C++, so -90 stays -90 until 360 is added. The
  // division then rounds down to a quarter turn: -90 gives 270, 450 gives 90 and 100 gives 90.
  std::int64_t m = *v % 360;
  if (m < 0) m += 360;
  return static_cast<int>(m / 90 * 90);
}

std::string rg(const Color& c) { return n(c[0]) + " " + n(c[1]) + " " + n(c[2]) + " rg\n"; }

std::string rg_stroke(const Color& c) {
  return n(c[0]) + " " + n(c[1]) + " " + n(c[2]) + " RG\n";
}

// Wraps `content` as a form XObject. No Matrix is set, so the content is drawn in the same
// coordinates as `box`, and what lies outside it is clipped.
Stream form(const Rect& box, std::string_view content, Dict resources) {
  Dict d;
  d.set("Type", Object::name("XObject"));
  d.set("Subtype", Object::name("Form"));
  d.set("FormType", Object(1));
  d.set("BBox", Object(num_array(box)));
  d.set("Resources", Object(std::move(resources)));
  return Stream::flate(std::move(d), content);
}

// Four Bézier quarters, starting from the point at `x1`. This only builds the closed path; the
// caller has to add the painting operator, as `line_end` does with "B".
std::string ellipse(double x0, double y0, double x1, double y1) {
  const double cx = (x0 + x1) / 2;
  const double cy = (y0 + y1) / 2;
  const double rx = (x1 - x0) / 2;
  const double ry = (y1 - y0) / 2;
  const double kx = KAPPA * rx;
  const double ky = KAPPA * ry;
  std::string out;
  const auto curve = [&](double a, double b, double c, double d, double e, double f) {
    out += n(a) + " " + n(b) + " " + n(c) + " " + n(d) + " " + n(e) + " " + n(f) + " c\n";
  };
  out += n(cx + rx) + " " + n(cy) + " m\n";
  curve(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  curve(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  curve(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  curve(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  out += "h\n";
  return out;
}

// Replaces each side of the closed polygon with a row of outward bumps about 2r wide. As with
// `ellipse`, painting is left to the caller.
std::string cloud_path(std::span<const Point> points, double r) {
  std::string out;
  const std::size_t m = points.size();
  double area = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % m];
    area += a[0] * b[1] - a[1] * b[0];
  }
  // The sign of the shoelace area tells the winding direction; `s` uses it to make the bumps point
  // outwards whichever way the points run.
  const double s = area >= 0 ? 1.0 : -1.0;
  for (std::size_t i = 0; i < m; ++i) {
    const Point p = points[i];
    const Point q = points[(i + 1) % m];
    if (i == 0) {
      append_point(out, p);
      out += " m\n";
    }
    const double dx = q[0] - p[0];
    const double dy = q[1] - p[1];
    const double len = std::hypot(dx, dy);
    // Repeated points have no direction and would divide by zero. Written this way round, the test
    // also skips a NaN length.
    if (!(len >= 1e-6)) continue;
    // Rounded to whole bumps that fill the side exactly: a side of 50 with r = 5 gets 5 bumps of
    // 10. A radius of 0 gives an infinite count, which `repeat_count` cuts to its limit.
    const std::uint64_t k = detail::repeat_count(std::round(len / (2 * r)));
    const double step = len / static_cast<double>(k);
    // A cubic with both control points at height h rises to 3/4 of h, so this factor makes each
    // bump half as high as it is wide: for a step of 10, h is 6.67 and the bump 5.
    const double h = step * 1.3333333333333333 * 0.5;
    const Point u{dx / len, dy / len};
    const Point o{s * h * u[1], s * h * -u[0]};
    for (std::uint64_t j = 0; j < k; ++j) {
      const double t0 = step * static_cast<double>(j);
      const double t1 = step * static_cast<double>(j + 1);
      const Point a0{p[0] + u[0] * t0, p[1] + u[1] * t0};
      const Point a1{p[0] + u[0] * t1, p[1] + u[1] * t1};
      out += n(a0[0] + o[0]) + " " + n(a0[1] + o[1]) + " " + n(a1[0] + o[0]) + " " +
             n(a1[1] + o[1]) + " " + n(a1[0]) + " " + n(a1[1]) + " c\n";
    }
  }
  out += "h\n";
  return out;
}

std::vector<Segment> smooth_segments(std::span<const Point> points) {
  std::vector<Segment> out;
  const std::size_t m = points.size();
  // Also keeps `m - 1` below from wrapping around when there are no points.
  if (m < 2) return out;
  out.reserve(m - 1);
  for (std::size_t i = 0; i + 1 < m; ++i) {
    // The first and last points stand in for their missing neighbours, so the curve starts and
    // ends exactly on them.
    const Point p0 = points[i == 0 ? 0 : i - 1];
    const Point p1 = points[i];
    const Point p2 = points[i + 1];
    const Point p3 = points[i + 2 >= m ? m - 1 : i + 2];
    // Catmull-Rom tangents as Bézier control points, a sixth of the distance between the
    // neighbours. For (0, 0), (6, 0), (12, 6), the first segment has c1 = (1, 0) and c2 = (4, -1).
    out.push_back({{p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6},
                   {p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6},
                   p2});
  }
  return out;
}

// Writes curve operators only, so the caller must already have moved to the first point.
std::string smooth_curve(std::span<const Point> points) {
  std::string out;
  for (const Segment& s : smooth_segments(points)) {
    append_point(out, s.c1);
    out += ' ';
    append_point(out, s.c2);
    out += ' ';
    append_point(out, s.end);
    out += " c\n";
  }
  return out;
}

bool known_ending(std::string_view name) {
  // The bytes are checked first, so `parse` only sees valid UTF-8.
  return folium_cos::utf8::valid_utf8(name) && LineEnding::parse(name).has_value();
}

// Draws the ending at `tip` of the line that comes from `other`. False means an unknown name or
// geometry that isn't finite, with `out` unchanged; true can also mean that there was nothing to
// draw.
bool line_end(std::string& out, std::string_view name, Point tip, Point other, double w) {
  if (name == "None") return true;
  if (!known_ending(name)) return false;
  const double dx = other[0] - tip[0];
  const double dy = other[1] - tip[1];
  const double len = std::hypot(dx, dy);
  if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(len)) return false;
  // Two equal points give no direction to turn the ending to, which counts as nothing to draw, not
  // as a failure.
  if (len == 0) return true;
  // A width of 1 gives 9. `apply_text_box` reserves the same 3w + 6 around a callout line, so the
  // two formulas must change together.
  const double size = 3 * std::max(w, 0.0) + 6;
  if (!std::isfinite(size)) return false;
  const double h = size / 2;
  // Unit vector from the tip back along the line; the shapes below that follow the line are built
  // from it.
  Point u{dx / len, dy / len};
  const auto at = [&](Point v, double scale) {
    return Point{tip[0] + v[0] * scale, tip[1] + v[1] * scale};
  };
  const auto pt = [](Point p) { return n(p[0]) + " " + n(p[1]); };
  const LineEnding ending = *LineEnding::parse(name);
  switch (ending) {
    case LineEnding::None:
      return true;
    case LineEnding::Square:
      // Squares and circles are centred on the tip and stay upright whatever the line's direction.
      out += n(tip[0] - h) + " " + n(tip[1] - h) + " " + n(size) + " " + n(size) + " re h B\n";
      return true;
    case LineEnding::Circle:
      out += ellipse(tip[0] - h, tip[1] - h, tip[0] + h, tip[1] + h);
      out += "B\n";
      return true;
    case LineEnding::Diamond:
      out += pt(at(u, h)) + " m " + pt(at(turn(u, 0, 1), h)) + " l " + pt(at(u, -h)) + " l " +
             pt(at(turn(u, 0, -1), h)) + " l h B\n";
      return true;
    case LineEnding::OpenArrow:
    case LineEnding::ClosedArrow:
    case LineEnding::ROpenArrow:
    case LineEnding::RClosedArrow: {
      // Turning `u` round puts the barbs beyond the tip instead of over the line.
      if (ending == LineEnding::ROpenArrow || ending == LineEnding::RClosedArrow) u = {-u[0], -u[1]};
      // Matches both closed variants, as the reversed name ends in the same word. They are closed,
      // filled and stroked; the open ones are only stroked.
      const bool closed = name.size() >= 11 && name.ends_with("ClosedArrow");
      out += pt(at(turn(u, COS30, SIN30), size)) + " m " + pt(tip) + " l " +
             pt(at(turn(u, COS30, -SIN30), size)) + " l " + (closed ? "h B" : "S") + "\n";
      return true;
    }
    case LineEnding::Butt: {
      // A quarter turn from the line, so the bar crosses it at right angles with half its length
      // on each side of the tip.
      const Point v = turn(u, 0, -1);
      out += pt(at(v, h)) + " m " + pt(at(v, -h)) + " l S\n";
      return true;
    }
    case LineEnding::Slash: {
      const Point v = turn(u, COS45, -COS45);
      out += pt(at(v, h)) + " m " + pt(at(v, -h)) + " l S\n";
      return true;
    }
  }
  return false;
}

}  // namespace folium_annot::appearance
