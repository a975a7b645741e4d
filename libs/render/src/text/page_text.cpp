// Building a page text: the one place that writes to it, so the invariants the queries rely on
// are kept here.

#include "folium/render/text/page_text.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "text/utf8_chars.hpp"

namespace folium_render::text {

std::size_t quarter_of(Vector2d d) noexcept {
  // Every comparison with NaN is false, so a direction that is not a number reads as 3.
  if (std::fabs(d.x) >= std::fabs(d.y)) return d.x >= 0.0 ? 0 : 2;
  return d.y > 0.0 ? 1 : 3;
}

Rect bounds_of(const std::array<Point, 4>& quad) noexcept {
  Rect r{quad[0].x, quad[0].y, quad[0].x, quad[0].y};
  for (const Point& p : quad) {
    r.x0 = std::min(r.x0, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.x1 = std::max(r.x1, p.x);
    r.y1 = std::max(r.y1, p.y);
  }
  return r;
}

bool has_visible_char(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // ASCII needs no decoding: only U+0000..U+001F and U+007F are control characters there.
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      if (b > 0x1F && b != 0x7F) return true;
      ++pos;
      continue;
    }
    if (!detail::is_control(detail::next_char(text, pos))) return true;
  }
  return false;
}

namespace {

// Glyph text comes from fonts' ToUnicode maps and ActualText strings, which may hold anything;
// every reader of page text expects valid UTF-8. Each byte of a broken sequence becomes one
// U+FFFD.
std::string repaired_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  detail::for_each_char(s, [&](char32_t cp) { detail::append_char(out, cp); });
  return out;
}

}  // namespace

void PageText::reserve(std::size_t n) {
  glyphs_.reserve(n);
  lines_.reserve(n);
  space_before_.reserve(n);
}

bool PageText::push(const TextGlyph& glyph, std::uint32_t line, bool space_before) {
  return push(TextGlyph(glyph), line, space_before);
}

// Taken by reference and moved once into the list: a glyph taken by value was moved twice,
// its text copied each time, for every glyph of every page.
bool PageText::push(TextGlyph&& glyph, std::uint32_t line, bool space_before) {
  // A glyph without a visible character would give queries nothing to show or select and
  // would break word and line handling (empty selections, zero-width words).
  if (!detail::is_printable_ascii_char(glyph.text)) {
    if (!has_visible_char(glyph.text)) return false;
    if (!folium_cos::utf8::valid_utf8(glyph.text)) glyph.text = repaired_utf8(glyph.text);
  }
  if (glyph.rect.x0 > glyph.rect.x1) std::swap(glyph.rect.x0, glyph.rect.x1);
  if (glyph.rect.y0 > glyph.rect.y1) std::swap(glyph.rect.y0, glyph.rect.y1);
  if (!lines_.empty() && line < lines_.back()) line = lines_.back();
  glyphs_.push_back(std::move(glyph));
  lines_.push_back(line);
  space_before_.push_back(space_before ? 1 : 0);
  return true;
}

}  // namespace folium_render::text
