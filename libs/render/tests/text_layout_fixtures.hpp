#pragma once
// Small builders for layout tests: upright glyph boxes, lines of text set in a simple
// monospaced way, and the text an arrangement reads as.

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "folium/render/text/layout.hpp"
#include "folium/render/text/page_text.hpp"

namespace layout_fixtures {

using namespace folium_render::text;

/// An upright glyph with box (x0, y0)-(x1, y1) (y down: y0 is the top).
inline TextGlyph glyph(std::string text, float x0, float y0, float x1, float y1) {
  TextGlyph g;
  g.text = std::move(text);
  g.rect = Rect{x0, y0, x1, y1};
  g.quad = {Point{x0, y1}, Point{x1, y1}, Point{x1, y0}, Point{x0, y0}};
  return g;
}

/// Splits UTF-8 into its characters.
inline std::vector<std::string> chars(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    out.emplace_back(s.substr(i, len));
    i += len;
  }
  return out;
}

/// The glyphs of `text` set from x on the line with top y: each character `advance` wide
/// (half the height by default), a space moves on by 0.3 of the height without a glyph.
inline std::vector<TextGlyph> line(std::string_view text, float x, float y, float h = 10.0F,
                                   float advance = -1.0F) {
  if (advance < 0.0F) advance = 0.5F * h;
  std::vector<TextGlyph> out;
  for (const std::string& c : chars(text)) {
    if (c == " ") {
      x += 0.3F * h;
      continue;
    }
    out.push_back(glyph(c, x, y, x + advance, y + h));
    x += advance;
  }
  return out;
}

inline void append(std::vector<TextGlyph>& to, const std::vector<TextGlyph>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

/// The text an arrangement reads as: lines joined by '\n', word breaks as one space.
inline std::string read(const std::vector<TextGlyph>& glyphs, const Arrangement& a) {
  std::string out;
  for (std::size_t k = 0; k < a.order.size(); ++k) {
    if (k > 0 && a.line_ids[k] != a.line_ids[k - 1]) out += '\n';
    if (k > 0 && a.line_ids[k] == a.line_ids[k - 1] && a.breaks[k] != 0) out += ' ';
    out += glyphs[a.order[k]].text;
  }
  return out;
}

/// The glyph list in reversed drawing order (text drawn from its end).
inline std::vector<TextGlyph> reversed(std::vector<TextGlyph> g) { return {g.rbegin(), g.rend()}; }

/// A captured glyph at `origin` on the baseline, advancing along unit `dir`, `w` wide and
/// `size` high (ascent 0.8, descent 0.2 of the size).
inline CapturedGlyph captured(std::string text, Point origin, Vector2d dir, float w,
                              float size = 10.0F) {
  const double ux = dir.y;  // "up" in page space (y down) for direction dir
  const double uy = -dir.x;
  const auto at = [&](double a, double u) {
    return Point{static_cast<float>(origin.x + a * dir.x + u * size * ux),
                 static_cast<float>(origin.y + a * dir.y + u * size * uy)};
  };
  CapturedGlyph c;
  c.direction = dir;
  c.quarter = folium_render::text::quarter_of(dir);
  c.glyph.text = std::move(text);
  c.glyph.quad = {at(0, -0.2), at(w, -0.2), at(w, 0.8), at(0, 0.8)};
  c.glyph.dir = Point{static_cast<float>(dir.x), static_cast<float>(dir.y)};
  c.glyph.rect = folium_render::text::bounds_of(c.glyph.quad);
  return c;
}

/// Captured glyphs of `text` along a straight line from `origin` in direction `dir`.
inline std::vector<CapturedGlyph> captured_line(std::string_view text, Point origin, Vector2d dir,
                                                float size = 10.0F) {
  std::vector<CapturedGlyph> out;
  double a = 0.0;
  for (const std::string& c : chars(text)) {
    const Point o{static_cast<float>(origin.x + a * dir.x),
                  static_cast<float>(origin.y + a * dir.y)};
    if (c != " ") out.push_back(captured(c, o, dir, 0.5F * size, size));
    a += c == " " ? 0.3 * size : 0.5 * size;
  }
  return out;
}

}  // namespace layout_fixtures
