// The appearance builder: the values every drawing shares, the choice of drawing by
// subtype, and the drawings themselves.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "folium/annot/appearance.hpp"
#include "src/objects.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_annot::appearance {
namespace {

using folium_cos::object::PdfString;

using detail::is_number;
using detail::numbers_of;


// The key Helv must match the /Helv that common_ending and free_text write in their content, or
// the text would have no font.
void add_helvetica(Dict& resources) {
  Dict fonts;
  fonts.set("Helv", Object(folium_fonts::helvetica_font()));
  resources.set("Font", Object(std::move(fonts)));
}

// The text is converted to WinAnsi first and then written as a PDF string, ready to stand before a
// Tj operator.
std::string shown(std::string_view text) {
  return folium_fonts::literal(folium_fonts::win_ansi(text));
}

// Both numbers pass through n, so an infinity or NaN is written as 0 and the content stays
// readable.
std::string pt(double x, double y) { return n(x) + " " + n(y); }

// A valid colour entry, or nothing (absent, empty or invalid alike).
std::optional<Color> valid_color(const Dict& d, std::string_view key) {
  // The result has two layers: the outer one is empty for an invalid entry, the inner one for an
  // entry that gives no colour. Here both end as nothing, while build tells them apart.
  auto c = color(d, key);
  if (!c) return std::nullopt;
  return *c;
}

// A last number without a partner is dropped: five numbers give two points.
std::vector<Point> pairs_of(const std::vector<double>& v) {
  std::vector<Point> out;
  out.reserve(v.size() / 2);
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) out.push_back({v[i], v[i + 1]});
  return out;
}

// The settled values of one build.
struct Frame {
  // Held by reference, so the annotation must outlive the frame; build keeps the frame within its
  // own call.
  const Dict& annot;
  std::string_view subtype;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double W = 0, H = 0;
  double opacity = 1;
  std::optional<Color> colour;
  double w = 1;
  bool cloudy = false;
  // May already hold the graphics state operator when a drawing starts, so drawings append to it
  // and never assign.
  std::string content;
  // Moved into the finished form, so nothing can be added to it for the page content after that
  // call.
  Dict resources;

  Rect box() const { return {x0, y0, x1, y1}; }
};

// The label of a measurement, then the form.
std::optional<Stream> common_ending(Frame& f, bool label) {
  if (label) {
    const Object* value = f.annot.get("FLMeasureValue");
    if (const auto* s = value ? value->as_string() : nullptr) {
      const std::string text = s->to_text();
      std::size_t chars = 0;
      // Counts characters, not bytes, and stops at 257, so a huge text costs no more than a
      // slightly long one. Past 256 the label is left out but the drawing is still returned.
      for (std::size_t i = 0; i < text.size() && chars <= 256;) {
        folium_cos::utf8::next_char(text, i);
        ++chars;
      }
      if (chars <= 256) {
        const Color tc = f.colour.value_or(Color{0, 0.47, 0.84});
        // The measured width centres the label: in a box from 100 to 200, a text 40 wide starts at
        // (300 - 40) / 2 = 130. Its baseline lies 12 below the top.
        const double tw = folium_fonts::standard_text_width("Helvetica", text, 10);
        f.content += rg(tc) + "BT /Helv 10 Tf " + pt((f.x0 + f.x1 - tw) * 0.5, f.y1 - 12) +
                     " Td " + shown(text) + " Tj ET\n";
        add_helvetica(f.resources);
      }
    }
  }
  return form(f.box(), f.content, std::move(f.resources));
}

std::optional<Stream> shape(Frame& f) {
  const auto fill = valid_color(f.annot, "IC");
  // With neither a fill nor a stroke colour the result is an empty form, not a refusal.
  if (!fill && !f.colour) return form(f.box(), f.content, std::move(f.resources));
  if (fill) f.content += rg(*fill);
  // Half the line width, because a stroke spreads to both sides of its path. With width 4 and a
  // box from 0 to 100 the path runs from 2 to 98 and the ink ends at the box edge.
  const double i = 0.5 * f.w;
  if (f.colour) f.content += rg_stroke(*f.colour) + n(f.w) + " w\n" + dash(f.annot);
  const double ax = f.x0 + i, ay = f.y0 + i, bx = f.x1 - i, by = f.y1 - i;
  if (f.subtype == "Square") {
    f.content += pt(ax, ay) + " " + pt(bx - ax, by - ay) + " re\n";
  } else {
    f.content += ellipse(ax, ay, bx, by);
  }
  // PDF draws a line of width 0 as the thinnest the device can show, so a border of no width has
  // to leave the stroke out.
  const bool stroke = f.colour && f.w > 0;
  // B fills and strokes, f fills, S strokes, and n ends the path without painting, which is the
  // case for a stroke colour with width 0 and no fill.
  f.content += fill ? (stroke ? "B\n" : "f\n") : (stroke ? "S\n" : "n\n");
  return common_ending(f, false);
}

// The two ending names of /LE: absent gives None twice; nothing for anything but two
// known names.
std::optional<std::array<std::string, 2>> endings(const Dict& annot) {
  const Object* le = annot.get("LE");
  if (!le) return std::array<std::string, 2>{"None", "None"};
  const Array* arr = le->as_array();
  if (!arr || arr->size() != 2) return std::nullopt;
  std::array<std::string, 2> out;
  for (std::size_t i = 0; i < 2; ++i) {
    const auto name = (*arr)[i].as_name();
    if (!name || !known_ending(*name)) return std::nullopt;
    out[i] = std::string(*name);
  }
  return out;
}

// Refuses to draw without four finite numbers, a stroke colour and readable endings, so a
// malformed entry yields no drawing rather than a partial one.
std::optional<Stream> line(Frame& f) {
  const auto l = nums(f.annot, "L");
  if (!l || l->size() != 4 ||
      !std::all_of(l->begin(), l->end(), [](double v) { return std::isfinite(v); }))
    return std::nullopt;
  if (!f.colour) return std::nullopt;
  const auto ends = endings(f.annot);
  if (!ends) return std::nullopt;
  // The interior colour fills the line endings; without a valid one they take the line's own
  // colour.
  const Color fill = valid_color(f.annot, "IC").value_or(*f.colour);
  const auto& v = *l;
  f.content += rg_stroke(*f.colour) + rg(fill) + n(f.w) + " w 1 J 1 j\n" + dash(f.annot);
  // The dash is reset after the line so that the endings are drawn with solid outlines.
  f.content += pt(v[0], v[1]) + " m " + pt(v[2], v[3]) + " l S\n[] 0 d\n";
  // The first point is the tip that gets the ending and the second tells its direction, so the two
  // calls pass the same points in opposite order.
  if (!line_end(f.content, (*ends)[0], {v[0], v[1]}, {v[2], v[3]}, f.w)) return std::nullopt;
  if (!line_end(f.content, (*ends)[1], {v[2], v[3]}, {v[0], v[1]}, f.w)) return std::nullopt;
  return common_ending(f, true);
}

std::optional<Stream> poly(Frame& f) {
  const auto vertices = nums(f.annot, "Vertices");
  // Four numbers make two points, the least that the endings below need when they read points[1]
  // and points[last - 1].
  if (!vertices || vertices->size() < 4 || vertices->size() % 2 != 0 ||
      !std::all_of(vertices->begin(), vertices->end(), [](double v) { return std::isfinite(v); }))
    return std::nullopt;
  const std::vector<Point> points = pairs_of(*vertices);
  const bool polygon = f.subtype == "Polygon";
  std::optional<Color> fill;
  // Colours are written before the path starts, since PDF allows no colour operators between
  // building a path and painting it.
  if (polygon) {
    fill = valid_color(f.annot, "IC");
    if (fill) f.content += rg(*fill);
  }
  std::optional<std::array<std::string, 2>> ends;
  // Endings belong to an open line, so LE is not looked at on a polygon. A polyline with an
  // unreadable LE is refused.
  if (!polygon && f.annot.contains("LE")) {
    ends = endings(f.annot);
    if (!ends) return std::nullopt;
  }
  if (f.colour) f.content += rg_stroke(*f.colour) + n(f.w) + " w 1 J 1 j\n" + dash(f.annot);
  if (polygon && f.cloudy) {
    double intensity = 1;
    // The lookup can't be null here: cloudy is set in build only after BE was found to be a
    // dictionary.
    if (const Dict* be = f.annot.get("BE")->dict_view())
      if (const Object* i = be->get("I"); i && is_number(*i)) intensity = *i->as_f64();
    // Bump size grows with intensity, held between 0.5 and 2, and with line width. Intensity 1 and
    // width 2 give 1 * (3 + 6) = 9; intensity 5 counts as 2 and gives 18.
    const double r = std::min(2.0, std::max(0.5, intensity)) * (1.5 * std::max(f.w, 0.0) + 6);
    f.content += cloud_path(points, r);
  } else {
    f.content += pt(points[0][0], points[0][1]) + " m\n";
    for (std::size_t i = 1; i < points.size(); ++i)
      f.content += pt(points[i][0], points[i][1]) + " l\n";
    // Joins the last point to the first, so that the stroke also covers the final side.
    if (polygon) f.content += "h\n";
  }
  // A stroke needs both a colour and a width above 0; a path left with neither fill nor stroke is
  // still ended, by n.
  if (f.colour) {
    f.content += fill ? (f.w > 0 ? "B\n" : "f\n") : (f.w > 0 ? "S\n" : "n\n");
  } else {
    f.content += fill ? "f\n" : "n\n";
  }
  if (ends) {
    // The endings are drawn in the stroke colour, so a polyline that has LE, even with None twice,
    // is refused without one.
    if (!f.colour) return std::nullopt;
    f.content += "[] 0 d\n" + rg(valid_color(f.annot, "IC").value_or(*f.colour));
    const std::size_t last = points.size() - 1;
    // Each ending takes its direction from the neighbouring point, so it follows the first or last
    // segment and not the line from start to end.
    if (!line_end(f.content, (*ends)[0], points[0], points[1], f.w)) return std::nullopt;
    if (!line_end(f.content, (*ends)[1], points[last], points[last - 1], f.w)) return std::nullopt;
  }
  return common_ending(f, true);
}

// Each stroke is painted by itself, and a stroke that can't be read refuses the whole drawing. No
// dash is applied here, unlike in line and poly.
std::optional<Stream> ink(Frame& f) {
  if (!f.colour) return std::nullopt;
  const Object* list = f.annot.get("InkList");
  const Array* strokes = list ? list->as_array() : nullptr;
  if (!strokes) return std::nullopt;
  f.content += rg_stroke(*f.colour) + n(f.w) + " w 1 J 1 j\n";
  for (const Object& stroke : *strokes) {
    const Array* arr = stroke.as_array();
    const auto v = arr ? numbers_of(*arr) : std::nullopt;
    if (!v) return std::nullopt;
    const std::vector<Point> points = pairs_of(*v);
    // An empty stroke is passed over without affecting the others.
    if (points.empty()) continue;
    f.content += pt(points[0][0], points[0][1]) + " m\n";
    if (points.size() == 1) {
      // A single point becomes a segment 0.01 long, and the round caps set above turn it into a
      // visible dot.
      f.content += pt(points[0][0] + 0.01, points[0][1]) + " l\n";
    } else if (points.size() == 2) {
      f.content += pt(points[1][0], points[1][1]) + " l\n";
    } else {
      // Three or more points are smoothed. The curve continues from the point set by the m
      // operator just written.
      f.content += smooth_curve(points);
    }
    f.content += "S\n";
  }
  return common_ending(f, false);
}

// Each quadrilateral takes eight numbers. Refusing other counts lets markup and redact read v[0]
// to v[7] in every step without a further check.
std::optional<std::vector<double>> quads(const Dict& annot) {
  auto q = nums(annot, "QuadPoints");
  if (!q || q->empty() || q->size() % 8 != 0) return std::nullopt;
  return q;
}

std::optional<Stream> markup(Frame& f) {
  const auto q = quads(f.annot);
  if (!q || !f.colour) return std::nullopt;
  const Color c = *f.colour;
  for (std::size_t at = 0; at < q->size(); at += 8) {
    const double* v = q->data() + at;
    const Point p1{v[0], v[1]}, p2{v[2], v[3]}, p3{v[4], v[5]}, p4{v[6], v[7]};
    // The distance from the third point to the first serves as the text height, and the line
    // widths and offsets below scale with it, also for slanted text.
    const double h = std::hypot(p1[0] - p3[0], p1[1] - p3[1]);
    if (f.subtype == "Highlight") {
      // The corners are visited in the order 1, 2, 4, 3, because the points come as two rows;
      // taking them as stored would make the outline cross itself.
      f.content += rg(c) + pt(v[0], v[1]) + " m " + pt(v[2], v[3]) + " l " + pt(v[6], v[7]) +
                   " l " + pt(v[4], v[5]) + " l h f\n";
    } else if (f.subtype == "Underline" || f.subtype == "StrikeOut") {
      // The fraction of the way from the lower row (p3, p4) to the upper one (p1, p2). With a
      // lower edge at 100 and a height of 20, an underline lies at 101.6 and a strikeout at 108.4.
      const double t = f.subtype == "Underline" ? 0.08 : 0.42;
      // Held between 0.5 and 3: a height of 20 gives 1.4, while a height of 100 would give 7 and
      // is cut to 3.
      const double lw = std::min(3.0, std::max(0.5, 0.07 * h));
      const Point a{p3[0] + t * (p1[0] - p3[0]), p3[1] + t * (p1[1] - p3[1])};
      const Point b{p4[0] + t * (p2[0] - p4[0]), p4[1] + t * (p2[1] - p4[1])};
      f.content += rg_stroke(c) + n(lw) + " w\n" + pt(a[0], a[1]) + " m " + pt(b[0], b[1]) +
                   " l S\n";
    } else {
      const double amp = 2 * std::max(0.06 * h, 0.75);
      const double period = std::max(0.25 * h, 1.5);
      const double L = std::hypot(p4[0] - p3[0], p4[1] - p3[1]);
      const std::uint64_t k = detail::repeat_count(std::ceil(L / period));
      const double lw = std::min(2.0, std::max(0.5, 0.05 * h));
      f.content += rg_stroke(c) + n(lw) + " w 1 j\n";
      // Unit vector from the lower row to the upper one, so the wave rises at right angles to
      // upright text and along the slant otherwise. A quadrilateral without height uses straight
      // up, which avoids dividing by zero.
      const Point u = h > 0 ? Point{(p1[0] - p3[0]) / h, (p1[1] - p3[1]) / h} : Point{0, 1};
      // Runs to k inclusive, so the zigzag reaches both ends of the base line. Even points are
      // lifted by the amplitude and odd ones stay on the line.
      for (std::uint64_t i = 0; i <= k; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(k);
        const double lift = i % 2 == 0 ? amp : 0;
        const double x = p3[0] + t * (p4[0] - p3[0]) + u[0] * lift;
        const double y = p3[1] + t * (p4[1] - p3[1]) + u[1] * lift;
        f.content += pt(x, y) + (i == 0 ? " m\n" : " l\n");
      }
      f.content += "S\n";
    }
  }
  return common_ending(f, false);
}

// Two mirrored curves meet at the top centre, and h closes the base with a straight line. In a box
// of 20 by 20 at the origin, m is 10, d is 2, ym is 4 and yt is 15. A missing colour falls back to
// a default instead of refusing.
std::optional<Stream> caret(Frame& f) {
  const Color c = f.colour.value_or(Color{0, 0.47, 0.84});
  const double m = (f.x0 + f.x1) * 0.5;
  const double d = 0.1 * f.W;
  const double ym = f.y0 + 0.2 * f.H;
  const double yt = f.y1 - 0.25 * f.H;
  f.content += rg(c) + pt(f.x0, f.y0) + " m " + pt(m - d, ym) + " " + pt(m, yt) + " " +
               pt(m, f.y1) + " c " + pt(m, yt) + " " + pt(m + d, ym) + " " + pt(f.x1, f.y0) +
               " c h f\n";
  return common_ending(f, false);
}

std::optional<Stream> redact(Frame& f) {
  const auto q = quads(f.annot);
  if (!q) return std::nullopt;
  // Colour and width are set once, since they stay in force for all the outlines that follow.
  f.content += rg_stroke(f.colour.value_or(Color{0.89, 0.13, 0.13})) + "1 w\n";
  for (std::size_t at = 0; at < q->size(); at += 8) {
    const double* v = q->data() + at;
    f.content += pt(v[0], v[1]) + " m " + pt(v[2], v[3]) + " l " + pt(v[6], v[7]) + " l " +
                 pt(v[4], v[5]) + " l h S\n";
  }
  return common_ending(f, false);
}

// Draws in layers: the leader line of a callout, the background, the border, then the text clipped
// to the box. Later layers cover earlier ones, so the order matters.
std::optional<Stream> free_text(Frame& f) {
  const TextLook look = parse_da(f.annot);
  const Color tc = look.color;
  const double s = look.size;
  // Without a BS or Border entry the width is 0, so there is no frame and the text keeps a margin
  // of just 2.
  const double bw = f.annot.contains("BS") || f.annot.contains("Border") ? border_width(f.annot) : 0;
  double bx0 = f.x0, by0 = f.y0, bx1 = f.x1, by1 = f.y1;
  if (f.annot.contains("CL")) {
    const auto cl = nums(f.annot, "CL");
    // Four or six numbers: a leader of two points, or of three with a bend.
    if (!cl || (cl->size() != 4 && cl->size() != 6)) return std::nullopt;
    const auto rd = nums(f.annot, "RD");
    // The test v >= 0 is false for NaN as well, so such a margin is refused.
    if (!rd || rd->size() != 4 ||
        !std::all_of(rd->begin(), rd->end(), [](double v) { return v >= 0; }))
      return std::nullopt;
    // RD holds the margins between Rect and the text box in the order left, bottom, right, top.
    // With a Rect from 0 to 200, a left margin of 50 and a right one of 10, the text box runs from
    // 50 to 190.
    bx0 = f.x0 + (*rd)[0];
    by0 = f.y0 + (*rd)[1];
    bx1 = f.x1 - (*rd)[2];
    by1 = f.y1 - (*rd)[3];
    // Written as a negated comparison so that a NaN size is refused along with one below 1.
    if (!(bx1 - bx0 >= 1) || !(by1 - by0 >= 1)) return std::nullopt;
    std::string ending = "None";
    if (const Object* le = f.annot.get("LE")) {
      // A callout's LE is a single name, not the pair that endings reads, and it applies to the
      // first point of the leader.
      const auto name = le->as_name();
      if (!name || !known_ending(*name)) return std::nullopt;
      ending = std::string(*name);
    }
    if (!std::all_of(cl->begin(), cl->end(), [](double v) { return std::isfinite(v); }))
      return std::nullopt;
    const std::vector<Point> points = pairs_of(*cl);
    // The leader stays visible at 0.5 even when the text box has no border.
    const double lw = std::max(bw, 0.5);
    const Color ending_fill = f.colour.value_or(Color{1, 1, 1});
    f.content += rg_stroke(tc) + rg(ending_fill) + n(lw) + " w 1 J 1 j\n";
    f.content += pt(points[0][0], points[0][1]) + " m\n";
    for (std::size_t i = 1; i < points.size(); ++i)
      f.content += pt(points[i][0], points[i][1]) + " l\n";
    f.content += "S\n";
    if (!line_end(f.content, ending, points[0], points[1], lw)) return std::nullopt;
  }
  const double bW = bx1 - bx0;
  const double bH = by1 - by0;
  // Here C is the background of the box; the text, border and leader take their colour from the
  // look read by parse_da.
  if (f.colour) f.content += rg(*f.colour) + pt(bx0, by0) + " " + pt(bW, bH) + " re f\n";
  // The frame is moved in by half its width so the ink stays inside the box: for width 2 and a box
  // from 0 to 100 the path runs from 1 to 99.
  if (bw > 0)
    f.content += rg_stroke(tc) + n(bw) + " w\n" + dash(f.annot) + pt(bx0 + bw / 2, by0 + bw / 2) +
                 " " + pt(bW - bw, bH - bw) + " re S\n[] 0 d\n";
  // W n makes the box the clipping area without painting it, so long lines and the last partial
  // line are cut at its edge. It comes after the border and leader, which must not be clipped.
  f.content += pt(bx0, by0) + " " + pt(bW, bH) + " re W n\nBT\n/Helv " + n(s) + " Tf\n" + rg(tc);
  const double pad = bw + 2;
  const double left = bx0 + pad;
  const double right = bx1 - pad;
  // Border and padding can use up a narrow box; the least width of 1 keeps the value passed to
  // wrap positive.
  const double aw = std::max(bW - 2 * pad, 1.0);
  std::string text;
  if (const Object* c = f.annot.get("Contents"))
    if (const auto* str = c->as_string()) text = str->to_text();
  const auto q = f.annot.integer("Q");
  // The first baseline is 0.9 of the font size below the padded top: top 100, padding 3 and size
  // 10 give 88, and the next line is at 76.
  double y = by1 - pad - 0.9 * s;
  for (const std::string& ln : folium_fonts::wrap(text, s, aw)) {
    // Lines more than one font size below the box bottom would be clipped away, so the loop ends
    // there.
    if (y < by0 - s) break;
    const double tw = folium_fonts::standard_text_width("Helvetica", ln, s);
    double x = left;
    // Q of 1 centres and 2 aligns right; a missing or other value leaves the line at the left.
    if (q == 1) {
      x = left + (aw - tw) * 0.5;
    } else if (q == 2) {
      x = right - tw;
    }
    // Tm sets an absolute position, so each line is placed without regard to where the previous
    // one ended.
    f.content += "1 0 0 1 " + pt(x, y) + " Tm " + shown(ln) + " Tj\n";
    y -= 1.2 * s;
  }
  f.content += "ET\n";
  add_helvetica(f.resources);
  return form(f.box(), f.content, std::move(f.resources));
}

std::string icon_name(const Dict& annot, std::string_view fallback) {
  if (const auto name = annot.name("Name")) return folium_cos::utf8::lossy_utf8(*name);
  return std::string(fallback);
}

std::optional<Stream> note(Frame& f) {
  f.content += note_icon(icon_name(f.annot, "Note"), f.colour.value_or(Color{1, 0.82, 0}));
  // The icon is drawn in a fixed box of 20 by 20 at the origin, not in page coordinates. A viewer
  // fits an appearance's box to the annotation's Rect, which puts it in place.
  return form({0, 0, 20, 20}, f.content, std::move(f.resources));
}

std::optional<Stream> attachment(Frame& f) {
  f.content += attach_icon(icon_name(f.annot, "PushPin"), f.colour.value_or(Color{0, 0.47, 0.84}));
  return form({0, 0, 20, 20}, f.content, std::move(f.resources));
}

// Default colours of the standard stamps by kind; later kinds take the last fallback.
constexpr double STAMP_R[21] = {0.13, 0.13, 0.8, 0.1, 0.13, 0.1, 0.1,  0.1,  0.8,  0.8, 0.1,
                                0.8,  0.13, 0.85, 0.8, 0.85, 0.85, 0.13, 0.8, 0.13, 0.13};
// The three tables are read at the same index, so an entry added to one needs its partner in the
// others.
constexpr double STAMP_G[21] = {0.55, 0.55, 0.1, 0.3, 0.55, 0.3, 0.3,  0.3,  0.1,  0.1, 0.3,
                                0.1,  0.55, 0.35, 0.1, 0.35, 0.35, 0.55, 0.1, 0.55, 0.55};
constexpr double STAMP_B[21] = {0.13, 0.13, 0.1, 0.7, 0.13, 0.7, 0.7,  0.7,  0.1,  0.1, 0.7,
                                0.1,  0.13, 0.05, 0.1, 0.05, 0.05, 0.13, 0.1, 0.13, 0.13};

Color stamp_colour(StampKind kind) {
  // The test must come before the lookup, as the tables end at index 20. Confidential, at 2, gives
  // 0.8, 0.1, 0.1.
  if (kind.value >= 21) return {0.1, 0.3, 0.7};
  return {STAMP_R[kind.value], STAMP_G[kind.value], STAMP_B[kind.value]};
}

// Tries the sources in a fixed order: an outline, a picture, the four simple marks by name, then a
// standard stamp. The first that applies decides, so an outline hides a picture on the same
// annotation.
std::optional<Stream> stamp_drawing(Frame& f) {
  if (const Object* outline = f.annot.get("FLOutline"); outline && outline->as_array()) {
    f.content += rg(f.colour.value_or(Color{0, 0, 0}));
    for (const Object& contour : *outline->as_array()) {
      const Array* arr = contour.as_array();
      if (!arr) continue;
      std::vector<double> v;
      for (const Object& o : *arr)
        if (is_number(o)) v.push_back(*o.as_f64());
      const std::vector<Point> points = pairs_of(v);
      // Outline points are fractions of the box: (0.5, 0.25) in a box of 100 by 40 whose corner is
      // at (10, 10) becomes (60, 20).
      for (std::size_t i = 0; i < points.size(); ++i)
        f.content += pt(f.x0 + points[i][0] * f.W, f.y0 + points[i][1] * f.H) +
                     (i == 0 ? " m\n" : " l\n");
      if (v.size() >= 6) f.content += "h\n";
    }
    // All contours are filled together by the even-odd rule, so a contour inside another cuts a
    // hole.
    f.content += "f*\n";
    return form(f.box(), f.content, std::move(f.resources));
  }
  if (const Object* picture = f.annot.get("FLPicture"); picture && picture->as_ref()) {
    const bool image = f.annot.get("FLPictureImage") &&
                       f.annot.get("FLPictureImage")->as_bool() == std::optional<bool>(true);
    std::string placement;
    if (image) {
      // An image fills the unit square in PDF, so the scale is simply the width and height of the
      // box.
      placement = n(f.W) + " 0 0 " + n(f.H) + " " + pt(f.x0, f.y0) + " cm";
    } else {
      const auto size = nums(f.annot, "FLPictureSize");
      // A picture that is not an image has its own size, which is needed as a divisor below. The
      // negated tests refuse zero, negative and NaN sizes.
      if (!size || size->size() != 2 || !((*size)[0] > 0) || !((*size)[1] > 0)) return std::nullopt;
      // A box 200 wide and a picture 400 wide give a horizontal scale of 0.5.
      placement = n(f.W / (*size)[0]) + " 0 0 " + n(f.H / (*size)[1]) + " " + pt(f.x0, f.y0) + " cm";
    }
    f.content += "q " + placement + " /Pic Do Q\n";
    Dict xobjects;
    // The key must match the /Pic written in the content above.
    xobjects.set("Pic", Object(*picture->as_ref()));
    f.resources.set("XObject", Object(std::move(xobjects)));
    Stream stream = form(f.box(), f.content, std::move(f.resources));
    if (image) {
      const int turn = picture_turn(f.annot);
      Array matrix;
      // This matrix sends (x, y) to (-y, x), a quarter turn counterclockwise. No shift is needed,
      // because a viewer fits the turned box into Rect.
      if (turn == 90) matrix = {Object(0.0), Object(1.0), Object(-1.0), Object(0.0), Object(0.0), Object(0.0)};
      if (turn == 180) matrix = {Object(-1.0), Object(0.0), Object(0.0), Object(-1.0), Object(0.0), Object(0.0)};
      if (turn == 270) matrix = {Object(0.0), Object(-1.0), Object(1.0), Object(0.0), Object(0.0), Object(0.0)};
      // With no turn the matrix is still empty and the form gets no Matrix entry.
      if (!matrix.empty()) stream.dict.set("Matrix", Object(std::move(matrix)));
    }
    return stream;
  }
  const auto name = f.annot.name("Name");
  if (!name) return std::nullopt;
  const Color c = f.colour.value_or(Color{0, 0, 0});
  // The shorter side sets the radius of the dot and the thickness of the check and cross, so the
  // dot stays round in an oblong box.
  const double m = std::min(f.W, f.H);
  if (*name == "FLDot") {
    const double r = 0.3 * m;
    const double cx = f.x0 + 0.5 * f.W;
    const double cy = f.y0 + 0.5 * f.H;
    f.content += rg(c) + ellipse(cx - r, cy - r, cx + r, cy + r) + "f\n";
    return common_ending(f, false);
  }
  if (*name == "FLLine") {
    // The thickness follows the height of the box between 0.5 and 2: a height of 1 gives 1, a
    // height of 10 gives 2.
    const double lw = std::min(2.0, std::max(0.5, f.H));
    const double ym = f.y0 + 0.5 * f.H;
    f.content += rg_stroke(c) + n(lw) + " w 1 J\n" + pt(f.x0, ym) + " m " + pt(f.x1, ym) + " l S\n";
    return common_ending(f, false);
  }
  if (*name == "FLCheck") {
    f.content += rg_stroke(c) + n(0.12 * m) + " w 1 J 1 j\n" +
                 pt(f.x0 + 0.15 * f.W, f.y0 + 0.5 * f.H) + " m " +
                 pt(f.x0 + 0.4 * f.W, f.y0 + 0.2 * f.H) + " l " +
                 pt(f.x0 + 0.88 * f.W, f.y0 + 0.85 * f.H) + " l S\n";
    return common_ending(f, false);
  }
  if (*name == "FLCross") {
    const double dx = 0.18 * f.W;
    const double dy = 0.18 * f.H;
    f.content += rg_stroke(c) + n(0.12 * m) + " w 1 J\n" + pt(f.x0 + dx, f.y0 + dy) + " m " +
                 pt(f.x1 - dx, f.y1 - dy) + " l " + pt(f.x0 + dx, f.y1 - dy) + " m " +
                 pt(f.x1 - dx, f.y0 + dy) + " l S\n";
    return common_ending(f, false);
  }
  const Object* flag = f.annot.get("FLStamp");
  // A stamp without this flag is not drawn even if its name is a standard one.
  if (!flag || flag->as_bool() != std::optional<bool>(true)) return std::nullopt;
  const auto kind = StampKind::from_name(*name);
  if (!kind) return std::nullopt;
  std::optional<std::string> by_line;
  if (const Object* by = f.annot.get("FLByLine"))
    if (const auto* s = by->as_string()) by_line = s->to_text();
  // The content gathered in the frame is not handed on, so the opacity goes along as its own
  // argument.
  return stamp(*kind, f.box(), f.colour.value_or(stamp_colour(*kind)), by_line, f.opacity,
               std::move(f.resources));
}

// std::fmin and std::fmax return the other value when one is NaN, where a plain comparison would
// depend on the order of the arguments.
double lesser(double a, double b) { return std::fmin(a, b); }
double greater(double a, double b) { return std::fmax(a, b); }

}  // namespace

// Settles the shared values in a frame, then hands it to the drawing for the subtype. An empty
// result means that no appearance can be built, either for an unsupported subtype or for entries
// that can't be read.
std::optional<Stream> build(const Dict& annot) {
  if (annot.contains("Measure") && !annot.contains("FLMeasureValue")) return std::nullopt;
  const auto subtype = annot.name("Subtype");
  if (!subtype) return std::nullopt;
  const auto rect = nums(annot, "Rect");
  if (!rect || rect->size() != 4) return std::nullopt;
  Frame f{annot, *subtype};
  const auto& r = *rect;
  // The corners of Rect may come in either order: [200 0 100 50] becomes 100 to 200 across, so W
  // and H are not negative.
  f.x0 = lesser(r[0], r[2]);
  f.x1 = greater(r[0], r[2]);
  f.y0 = lesser(r[1], r[3]);
  f.y1 = greater(r[1], r[3]);
  f.W = f.x1 - f.x0;
  f.H = f.y1 - f.y0;
  if (const Object* be = annot.get("BE")) {
    if (const Dict* d = be->dict_view())
      f.cloudy = d->name("S") == std::optional<std::string_view>("C");
  }
  // Cloudy borders are drawn for polygons alone; on another subtype the annotation is refused
  // rather than drawn with a plain border.
  if (f.cloudy && f.subtype != "Polygon") return std::nullopt;
  if (const Object* ca = annot.get("CA"); ca && is_number(*ca)) {
    const double v = *ca->as_f64();
    f.opacity = std::isnan(v) ? 1.0 : std::clamp(v, 0.0, 1.0);
  }
  const auto c = color(annot, "C");
  // Refuses an invalid colour, while an absent one passes and leaves f.colour empty for each
  // drawing to handle.
  if (!c) return std::nullopt;
  f.colour = *c;
  f.w = border_width(annot);
  const bool highlight = f.subtype == "Highlight";
  // A graphics state is needed for transparency or for a highlight, which multiplies with the page
  // so that the text beneath stays readable.
  if (f.opacity < 1 || highlight) {
    Dict gs;
    gs.set("Type", Object::name("ExtGState"));
    if (highlight) gs.set("BM", Object::name("Multiply"));
    // CA applies to strokes and ca to fills, so both are set to cover either kind of drawing.
    gs.set("CA", Object(f.opacity));
    gs.set("ca", Object(f.opacity));
    Dict states;
    states.set("GS0", Object(std::move(gs)));
    f.resources.set("ExtGState", Object(std::move(states)));
    // Comes first in the content so that it governs everything drawn after it, and the name must
    // match the key GS0 above.
    f.content = "/GS0 gs\n";
  }
  const std::string_view s = f.subtype;
  if (s == "Square" || s == "Circle") return shape(f);
  if (s == "Line") return line(f);
  if (s == "PolyLine" || s == "Polygon") return poly(f);
  if (s == "Ink") return ink(f);
  if (s == "Highlight" || s == "Underline" || s == "StrikeOut" || s == "Squiggly") return markup(f);
  if (s == "Caret") return caret(f);
  if (s == "Redact") return redact(f);
  if (s == "FreeText") return free_text(f);
  if (s == "Text") return note(f);
  if (s == "FileAttachment") return attachment(f);
  if (s == "Stamp") return stamp_drawing(f);
  return std::nullopt;
}

// Finds the first character that the font can't draw in the text entry belonging to the subtype.
// Nothing is returned when all can be drawn, and also when the entry is missing or not a string.
std::optional<Undrawable> undrawable_text(const Dict& annot) {
  const auto subtype = annot.name("Subtype");
  if (!subtype) return std::nullopt;
  std::string_view key;
  std::string words;
  if (*subtype == "FreeText") {
    key = "Contents";
    // The places are chosen by index, so the order of kUndrawablePlaces has to agree with these
    // branches.
    words = kUndrawablePlaces[0];
  } else if (*subtype == "Stamp") {
    const Object* flag = annot.get("FLStamp");
    // The same test as in stamp_drawing: without the flag no by-line is drawn, so there is no text
    // to check.
    if (!flag || flag->as_bool() != std::optional<bool>(true)) return std::nullopt;
    key = "FLByLine";
    words = kUndrawablePlaces[1];
  } else if (*subtype == "Line" || *subtype == "PolyLine" || *subtype == "Polygon") {
    key = "FLMeasureValue";
    words = kUndrawablePlaces[2];
  } else if (*subtype == "Redact") {
    key = "OverlayText";
    words = kUndrawablePlaces[3];
  } else {
    return std::nullopt;
  }
  const Object* value = annot.get(key);
  const auto* str = value ? value->as_string() : nullptr;
  if (!str) return std::nullopt;
  const auto c = folium_fonts::first_undrawable(str->to_text());
  if (!c) return std::nullopt;
  return Undrawable{std::move(words), *c};
}

}  // namespace folium_annot::appearance
