// The fixed pictures: the standard stamp's frame and label, and the two icons.

#include <algorithm>

#include "folium/annot/appearance.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_annot::appearance {
namespace {

// The text is turned into WinAnsi codes first and only then written as a PDF string literal, ready
// to stand before Tj.
std::string stamp_shown(std::string_view text) {
  return folium_fonts::literal(folium_fonts::win_ansi(text));
}

}  // namespace

// Writes the content stream in the coordinates of box: first the frame, then the label, then the
// optional second line. Text is drawn last so that it lies on top of the filled shape.
Stream stamp(StampKind kind, const Rect& box, const Color& colour,
             const std::optional<std::string>& by_line, double opacity, Dict resources) {
  const auto [x0, y0, x1, y1] = box;
  std::string out;
  // GS0 is only named here; for an opacity below 1 the resources passed in must define it.
  if (opacity < 1) out += "/GS0 gs\n";
  const double H = y1 - y0;
  // Height 40 gives a line of 2.8 and an inset m of 1.9; the limits take over below about 14 and
  // above about 43. Half the line width lies outside the path, so m keeps the whole stroke within
  // box.
  const double lw = std::clamp(0.07 * H, 1.0, 3.0);
  const double m = lw / 2 + 0.5;
  const bool tag = kind.is_tag();
  if (tag) {
    out += rg(colour) + rg_stroke(colour) + n(lw) + " w 1 j\n";
    // Five-cornered tag: the tip is at the left at half height, and the straight body begins 0.45
    // H further in.
    out += n(x0 + m) + " " + n(y0 + H / 2) + " m " + n(x0 + 0.45 * H) + " " + n(y1 - m) + " l " +
           n(x1 - m) + " " + n(y1 - m) + " l " + n(x1 - m) + " " + n(y0 + m) + " l " +
           n(x0 + 0.45 * H) + " " + n(y0 + m) + " l h B\n";
  } else {
    // 12 percent of the colour mixed into white: pure red gives 1 0.88 0.88.
    const Color tint{1 - 0.12 * (1 - colour[0]), 1 - 0.12 * (1 - colour[1]),
                     1 - 0.12 * (1 - colour[2])};
    const double r = std::min(0.2 * H, 8.0);
    // The usual factor for drawing a quarter circle as one Bézier curve; the control points lie k
    // * r from the ends of the arc.
    const double k = 0.55228475;
    const double L = x0 + m;
    const double R = x1 - m;
    const double B = y0 + m;
    const double T = y1 - m;
    const auto p = [](double x, double y) { return n(x) + " " + n(y); };
    out += rg(tint) + rg_stroke(colour) + n(lw) + " w\n";
    // Runs counter-clockwise from the left end of the bottom edge, each side followed by its
    // corner curve, so the last curve ends at the starting point.
    out += p(L + r, B) + " m " + p(R - r, B) + " l " + p(R - r + k * r, B) + " " +
           p(R, B + r - k * r) + " " + p(R, B + r) + " c " + p(R, T - r) + " l " +
           p(R, T - r + k * r) + " " + p(R - r + k * r, T) + " " + p(R - r, T) + " c " +
           p(L + r, T) + " l " + p(L + r - k * r, T) + " " + p(L, T - r + k * r) + " " +
           p(L, T - r) + " c " + p(L, B + r) + " l " + p(L, B + r - k * r) + " " +
           p(L + r - k * r, B) + " " + p(L + r, B) + " c h B\n";
  }
  // The label area begins behind the tag's tip or inside the frame. maxw leaves 4 units spare, 2
  // on each side once the text is centred.
  const double left = tag ? x0 + 0.45 * H : x0 + 2 * lw;
  const double avail = x1 - 2 * lw - left;
  const double maxw = avail - 4;
  const std::string_view label = kind.label();
  const double s0 = by_line ? 0.5 * H : 0.52 * H;
  const double w0 = folium_fonts::standard_text_width("Helvetica-Bold", label, s0);
  // Width grows in proportion to font size, so one division fits the label: 120 wide at size 20
  // with 90 available gives 15. Text that fits is not enlarged.
  const double size = w0 > maxw ? s0 * maxw / w0 : s0;
  const double w = folium_fonts::standard_text_width("Helvetica-Bold", label, size);
  const Color label_colour = tag ? Color{1, 1, 1} : colour;
  // With a second line the label moves to the upper half. Alone it is centred, counting letters as
  // 0.72 of the size: height 40 and size 20.8 put the baseline about 12.5 above y0.
  const double baseline = by_line ? y0 + 0.48 * H : y0 + (H - 0.72 * size) / 2;
  out += "BT\n" + rg(label_colour) + "/HelvB " + n(size) + " Tf\n1 0 0 1 " +
         n(left + (avail - w) / 2) + " " + n(baseline) + " Tm " + stamp_shown(label) +
         " Tj\n";
  // Still inside the BT block, so it keeps the label's colour. Its Tm sets an absolute position
  // that does not depend on the label's, and its size is fitted separately.
  if (by_line) {
    const double b0 = 0.22 * H;
    const double wb0 = folium_fonts::standard_text_width("Helvetica", *by_line, b0);
    const double b = wb0 > maxw ? b0 * maxw / wb0 : b0;
    const double wb = folium_fonts::standard_text_width("Helvetica", *by_line, b);
    out += "/Helv " + n(b) + " Tf\n1 0 0 1 " + n(left + (avail - wb) / 2) + " " + n(y0 + 0.18 * H) +
           " Tm " + stamp_shown(*by_line) + " Tj\n";
  }
  out += "ET\n";
  Dict fonts;
  fonts.set("HelvB", Object(folium_fonts::standard_font("Helvetica-Bold")));
  fonts.set("Helv", Object(folium_fonts::standard_font("Helvetica")));
  // Replaces any /Font in the resources passed in; other entries, such as the one behind GS0,
  // stay.
  resources.set("Font", Object(std::move(fonts)));
  return form(box, out, std::move(resources));
}

// Returns bare drawing operators with points between 1 and 19 on both axes; placing them is up to
// the caller. Names other than Comment get the sheet with the folded corner. The outline is dark
// grey whatever the fill colour.
std::string note_icon(std::string_view name, const Color& colour) {
  std::string out = rg(colour) + "0.25 0.25 0.25 RG 0.8 w 1 j 1 J\n";
  if (name == "Comment") {
    out +=
        "3 18.5 m 17 18.5 l 18.5 18.5 18.5 17 18.5 17 c 18.5 8 l 18.5 6.5 17 6.5 17 6.5 c 9.5 6.5 "
        "l 5 2 l 5.5 6.5 l 3 6.5 l 1.5 6.5 1.5 8 1.5 8 c 1.5 17 l 1.5 18.5 3 18.5 3 18.5 c h B\n"
        "4.5 15 m 15.5 15 l 4.5 12.5 m 15.5 12.5 l 4.5 10 m 11.5 10 l S\n";
  } else {
    out +=
        "3 19 m 13 19 l 17 15 l 17 1 l 3 1 l h B\n13 19 m 13 15 l 17 15 l S\n"
        "5.5 12 m 14.5 12 l 5.5 9 m 14.5 9 l 5.5 6 m 11.5 6 l S\n";
  }
  return out;
}

// Outline and fill share one colour here. Points lie between 2 and 18.5, and a name that is not
// matched gets the pin in the last branch.
std::string attach_icon(std::string_view name, const Color& colour) {
  std::string out = rg(colour) + rg_stroke(colour) + "1.2 w 1 j 1 J\n";
  if (name == "Graph") {
    out += "3 3 m 3 17 l 3 3 m 17 3 l S\n5 3 3 6 re 9 3 3 10 re 13 3 3 13 re f\n";
  } else if (name == "Paperclip") {
    out += "8 4 m 8 15 l 8 18 13 18 13 15 c 13 6 l 13 3 10 3 10 6 c 10 14 l S\n";
  } else if (name == "Tag") {
    out +=
        "3 10 m 8 15 l 17 15 l 17 5 l 8 5 l h S\n7.3 10 m 7.3 10.7 6.7 11.3 6 11.3 c 5.3 11.3 4.7 "
        "10.7 4.7 10 c 4.7 9.3 5.3 8.7 6 8.7 c 6.7 8.7 7.3 9.3 7.3 10 c f\n";
  } else {
    out +=
        "10 2 m 10 9 l S\n6 9 m 14 9 l 14 11 l 12 12 l 12 16 l 13.5 17 l 13.5 18.5 l 6.5 18.5 l 6.5 "
        "17 l 8 16 l 8 12 l 6 11 l h f\n";
  }
  return out;
}

}  // namespace folium_annot::appearance
