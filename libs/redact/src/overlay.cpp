// The overlay an applied mark leaves on the page, and the overlay text of chosen codes.

#include "folium/redact/overlay.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "folium/cos/decimal.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_redact {

namespace {

// Three decimals, trailing zeros and point dropped; a negative value that rounds to zero
// keeps its sign, as printf gives it.
std::string num(double v) { return folium_cos::decimal::trimmed(v, 3); }

// These names go before Tf in the overlay content, so the page's font resources need entries under
// exactly these names for the text to show.
const char* resource_of(MarkFont font) {
  switch (font) {
    case MarkFont::Times: return "FLTimes";
    case MarkFont::Courier: return "FLCour";
    case MarkFont::Helvetica: break;
  }
  return "FLHelv";
}

std::vector<std::string> lines_for(const Mark& mark, double s, double w, double h) {
  if (!mark.repeat) return {mark.text};
  // The lower bound of 0.01 keeps the division below from dividing by zero.
  const double unit = std::max(overlay_width(mark.font, mark.text + " ", s), 0.01);
  // A width of 102 and a unit of 30 give 100 / 30, so three columns; too narrow a rectangle still
  // gets one.
  const auto columns = static_cast<std::size_t>(std::max(std::floor((w - 2) / unit), 1.0));
  // Lines stand 1.2 times the size apart: height 50 at size 10 gives four rows.
  const double rows = std::max(std::floor(h / (1.2 * s)), 0.0);
  std::string line;
  for (std::size_t i = 0; i < columns; ++i) {
    if (i) line += ' ';
    line += mark.text;
  }
  return std::vector<std::string>(static_cast<std::size_t>(std::max(rows, 1.0)), line);
}

void text_in(std::string& out, const Mark& mark, const Rect& r) {
  const double w = r.x1 - r.x0;
  const double h = r.y1 - r.y0;
  double s = mark.font_size > 0 ? mark.font_size : std::min(0.7 * h, 12.0);
  if (mark.font_size <= 0) {
    const double width = overlay_width(mark.font, mark.text, s);
    // Width grows in step with size, so one scaling fits the text: 100 wide at size 12 in a
    // rectangle of 52 gives 12 * 50 / 100 = 6.
    if (width > w - 2 && width > 0) s = s * std::max(w - 2, 0.0) / width;
  }
  if (s < 2) return;
  const std::vector<std::string> lines = lines_for(mark, s, w, h);
  const auto c = [&](std::size_t i) { return std::clamp(mark.text_color[i], 0.0, 1.0); };
  // The rectangle is set as a clip first, so text too long for it does not run outside.
  out += "q " + num(r.x0) + ' ' + num(r.y0) + ' ' + num(w) + ' ' + num(h) + " re W n BT " +
         num(c(0)) + ' ' + num(c(1)) + ' ' + num(c(2)) + " rg /" + resource_of(mark.font) + ' ' +
         num(s) + " Tf ";
  const double n = static_cast<double>(lines.size());
  // Centres the block of lines in the rectangle: with y0 = 0, height 20, one line and size 10 the
  // baseline is 16 - 9.5 = 6.5.
  double baseline = r.y0 + (h + n * 1.2 * s) / 2 - 0.95 * s;
  for (const std::string& line : lines) {
    const double lw = overlay_width(mark.font, line, s);
    const double x = mark.align == 0 ? r.x0 + 1 : mark.align == 2 ? r.x1 - 1 - lw : r.x0 + (w - lw) / 2;
    out += "1 0 0 1 " + num(x) + ' ' + num(baseline) + " Tm " +
           folium_fonts::literal(folium_fonts::win_ansi(line)) + " Tj ";
    baseline -= 1.2 * s;
  }
  out += "ET Q\n";
}

}  // namespace

double overlay_width(MarkFont font, std::string_view text, double size) {
  switch (font) {
    case MarkFont::Courier: return folium_fonts::standard_text_width("Courier", text, size);
    case MarkFont::Times: return folium_fonts::standard_text_width("Times-Roman", text, size);
    case MarkFont::Helvetica: break;
  }
  return folium_fonts::standard_text_width("Helvetica", text, size);
}

std::string overlay_content(std::span<const Mark> marks) {
  std::string out;
  for (const Mark& mark : marks) {
    // A mark without a fill leaves neither boxes nor text.
    if (!mark.fill) continue;
    const auto& f = *mark.fill;
    out += "q " + num(f[0]) + ' ' + num(f[1]) + ' ' + num(f[2]) + " rg\n";
    for (const Rect& r : mark.rects)
      out += num(r.x0) + ' ' + num(r.y0) + ' ' + num(r.x1 - r.x0) + ' ' + num(r.y1 - r.y0) + " re f\n";
    out += "Q\n";
    if (mark.text.empty()) continue;
    // Text comes after all boxes of the mark, so an overlapping box does not cover it.
    for (const Rect& r : mark.rects) text_in(out, mark, r);
  }
  return out;
}

namespace codes {

// The set's order decides, not the order chosen: with codes A, B, C, choosing C and A gives "A,
// C". A choice unknown to the set is returned alone, and a set without codes returns the first
// choice.
std::string CodeSet::overlay(std::span<const std::string> chosen) const {
  if (chosen.empty()) return {};
  if (codes.empty()) return chosen.front();
  for (const std::string& c : chosen)
    if (std::find(codes.begin(), codes.end(), c) == codes.end()) return c;
  std::string out;
  for (std::string_view code : codes) {
    if (std::find(chosen.begin(), chosen.end(), code) == chosen.end()) continue;
    if (!out.empty()) out += ", ";
    out += code;
  }
  return out;
}

}  // namespace codes

}  // namespace folium_redact
