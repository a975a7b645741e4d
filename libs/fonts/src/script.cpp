/*
 * Turns glyphs and short strings into polylines measured in ems. A font draws into the Flatten
 * pen, which scales, leans and shifts the points, cuts curves into straight pieces and collects
 * finished contours. Single glyphs go through bounded_outline, which adds limits and bounds, while
 * script_outline reuses one pen for a whole string and moves its offset after each glyph. The pen
 * only records that it ran over its point limit, so users must test overflow before they take the
 * contours.
 */
#include "folium/fonts/script.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/fonts/cmap_select.hpp"

namespace folium_fonts::script {

namespace detail {
std::span<const std::uint8_t> handwriting_face();
}

// ---- The pen ----

Point Flatten::transform(float x, float y) const {
  // The lean moves a point right in proportion to its height, leaving the baseline in place.
  // x_offset is added after scaling, so it is in output units and not font units.
  const double fx = x, fy = y;
  return {fx * scale + shear * fy * scale + x_offset, fy * scale};
}

// Past the limit points are dropped and overflow stays set, so the contours are then incomplete.
void Flatten::add(Point p) {
  if (points >= limit) {
    overflow = true;
    return;
  }
  ++points;
  current.push_back(p);
}

// With no point yet, a line or curve starts from the glyph's origin on the baseline.
Point Flatten::last() const { return current.empty() ? Point{x_offset, 0.0} : current.back(); }

// Fewer than three points enclose no area, so such a contour is dropped, though its points still
// count towards the limit. The clear() gives current a known empty state after the move.
void Flatten::finish() {
  if (current.size() >= 3) finished.push_back(std::move(current));
  current.clear();
}

void Flatten::move_to(float x, float y) {
  finish();
  add(transform(x, y));
}

void Flatten::line_to(float x, float y) { add(transform(x, y)); }

void Flatten::quad_to(float cx, float cy, float x, float y) {
  if (points >= limit) {
    overflow = true;
    return;
  }
  const Point p0 = last(), c = transform(cx, cy), p = transform(x, y);
  // Eight straight pieces replace the curve. At i = 4 the weights are 0.25, 0.5 and 0.25, and at i
  // = 8 the point is exactly p. The start is left out because it is not a new point.
  for (int i = 1; i <= 8; ++i) {
    const double t = i / 8.0, u = 1 - t;
    add({u * u * p0.first + 2 * u * t * c.first + t * t * p.first,
         u * u * p0.second + 2 * u * t * c.second + t * t * p.second});
  }
}

void Flatten::curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  if (points >= limit) {
    overflow = true;
    return;
  }
  const Point p0 = last(), c1 = transform(c1x, c1y), c2 = transform(c2x, c2y), p = transform(x, y);
  // The same eight steps with cubic weights: at i = 4 they are 0.125, 0.375, 0.375 and 0.125.
  for (int i = 1; i <= 8; ++i) {
    const double t = i / 8.0, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
    add({a * p0.first + b * c1.first + cc * c2.first + d * p.first,
         a * p0.second + b * c1.second + cc * c2.second + d * p.second});
  }
}

void Flatten::close() { finish(); }

// ---- One glyph ----

std::expected<GlyphOutline, GlyphError> bounded_outline(const sfnt::Font& font, std::uint32_t glyph,
                                                        double advance) {
  unsigned upem = font.units_per_em();
  if (upem <= 1) upem = 1;
  Flatten pen(1.0 / upem, 0, 0, GLYPH_POINTS);
  if (!font.draw(glyph, pen)) return std::unexpected(GlyphError::GlyphMissing);
  // Saves a last contour that the font did not close.
  pen.finish();
  if (pen.overflow || pen.finished.size() > GLYPH_POLYLINES)
    return std::unexpected(GlyphError::TooComplex);
  GlyphOutline out;
  out.advance = advance;
  bool first = true;
  for (const auto& line : pen.finished) {
    for (const auto& [x, y] : line) {
      // One infinite or NaN coordinate would spoil the bounds, so the whole glyph is refused.
      if (!std::isfinite(x) || !std::isfinite(y)) return std::unexpected(GlyphError::GlyphMissing);
      if (first) {
        out.bounds = {x, y, x, y};
        first = false;
      } else {
        out.bounds = {std::min(out.bounds[0], x), std::min(out.bounds[1], y),
                      std::max(out.bounds[2], x), std::max(out.bounds[3], y)};
      }
    }
  }
  // No contour was kept, so the box has the width of the advance and no height.
  if (first) out.bounds = {0, 0, advance, 0};
  out.polylines = std::move(pen.finished);
  return out;
}

namespace {

// Counts the outline calls without keeping anything.
class Probe final : public sfnt::Pen {
 public:
  void move_to(float, float) override {}
  void line_to(float, float) override {}
  void quad_to(float, float, float, float) override {}
  void curve_to(float, float, float, float, float, float) override {}
  void close() override {}
};

}  // namespace

std::expected<GlyphOutline, GlyphError> shaped_glyph(shaping::ShapedScript script,
                                                     std::uint32_t glyph) {
  const auto* f = shaping::face::get(script);
  if (!f) return std::unexpected(GlyphError::FaceUnavailable);
  const sfnt::Bytes maxp = f->font.table(sfnt::tag("maxp"));
  // Bytes 4 and 5 of maxp hold the glyph count, so an index at or past it is refused before the
  // font is asked for anything.
  if (maxp.size() < 6 || glyph >= sfnt::u16(maxp, 4))
    return std::unexpected(GlyphError::GlyphMissing);
  unsigned upem = f->font.units_per_em();
  if (upem == 0) upem = 1;
  const double advance = static_cast<double>(f->font.advance(glyph)) / upem;
  if (!std::isfinite(advance) || advance < 0 || advance > 8.0)
    return std::unexpected(GlyphError::GlyphMissing);
  Probe probe;
  // A trial draw tells a glyph without an outline, such as a space, from a broken one. It returns
  // an empty shape that keeps its advance, where bounded_outline would report GlyphMissing.
  if (!f->font.draw(glyph, probe)) return GlyphOutline{{}, advance, {0, 0, advance, 0}};
  return bounded_outline(f->font, glyph, advance);
}

std::expected<GlyphOutline, GlyphError> japanese_glyph_from(const loom::LoomFont& face,
                                                            char32_t c) {
  if (!face.data) return std::unexpected(GlyphError::GlyphMissing);
  const sfnt::Bytes bytes(face.data->data(), face.data->size());
  // A font collection is refused here, as only a file with a single font passes.
  if (!sfnt::is_single_font(bytes)) return std::unexpected(GlyphError::GlyphMissing);
  auto font = sfnt::Font::open(bytes);
  if (!font) return std::unexpected(GlyphError::GlyphMissing);
  unsigned upem = font->units_per_em();
  if (upem == 0) upem = 1;
  auto sub = cmap_select::preferred(font->table(sfnt::tag("cmap")));
  // Glyph 0 is the font's missing-glyph shape, so it counts as not found.
  const std::uint32_t glyph = sub ? cmap_select::map(*sub, c) : 0;
  if (glyph == 0) return std::unexpected(GlyphError::GlyphMissing);
  const double advance = static_cast<double>(font->advance(glyph)) / upem;
  // Stricter than shaped_glyph: a zero advance is refused too, and the limit is 2 ems instead of
  // 8.
  if (!std::isfinite(advance) || advance <= 0 || advance > 2.0)
    return std::unexpected(GlyphError::GlyphMissing);
  return bounded_outline(*font, glyph, advance);
}

// ---- Strings ----

std::array<double, 4> ScriptOutline::bounds() const {
  // Starts from the box of advance, ascent and descent and only ever widens it, so blank text
  // still has a height.
  std::array<double, 4> b{0, descent, advance, ascent};
  for (const auto& line : polylines) {
    for (const auto& [x, y] : line) {
      if (!std::isnan(x)) {
        b[0] = std::min(b[0], x);
        b[2] = std::max(b[2], x);
      }
      if (!std::isnan(y)) {
        b[1] = std::min(b[1], y);
        b[3] = std::max(b[3], y);
      }
    }
  }
  return b;
}

namespace {

struct FaceView {
  sfnt::Font font;
  std::optional<cmap_select::Subtable> map;
  double upem = 1;
};

std::optional<FaceView> view(sfnt::Bytes bytes) {
  auto font = sfnt::Font::open(bytes);
  if (!font) return std::nullopt;
  FaceView v{std::move(*font), std::nullopt, 1};
  // Read from v.font because the font has just been moved out of the local optional.
  v.map = cmap_select::preferred(v.font.table(sfnt::tag("cmap")));
  const unsigned upem = v.font.units_per_em();
  v.upem = upem == 0 ? 1 : upem;
  return v;
}

}  // namespace

// Each character is taken from the handwriting face, or else from the leaning sans face. Text that
// is too long, a face that fails to open or a point overflow gives an empty outline, never a
// partial one.
ScriptOutline script_outline(std::string_view text) {
  const std::vector<char32_t> chars = sfnt::chars(text);
  if (chars.size() > SCRIPT_CHARS) return {};
  auto hand = view(detail::handwriting_face());
  auto sans = view(INTER_REGULAR);
  if (!hand || !sans) return {};
  const double hand_scale = 1.0 / hand->upem;
  double sans_scale = 1.0 / sans->upem;
  const auto hand_cap = hand->font.cap_height();
  const auto sans_cap = sans->font.cap_height();
  if (hand_cap && sans_cap && *hand_cap > 0 && *sans_cap > 0) {
    // Matches the capital heights of the two faces. Heights of 600 in 1000 units and 1500 in 2000
    // give 0.6 / 0.75 = 0.8, so sans_scale falls from 0.0005 to 0.0004. The clamp keeps odd font
    // values from shrinking or growing the letters more than twofold.
    const double ratio = (*hand_cap / hand->upem) / (*sans_cap / sans->upem);
    if (std::isfinite(ratio)) sans_scale *= std::clamp(ratio, 0.5, 2.0);
  }

  Flatten pen(hand_scale, 0, 0, SCRIPT_POINTS);
  for (char32_t c : chars) {
    const FaceView* face = nullptr;
    std::uint32_t glyph = 0;
    double scale = 0, shear = 0;
    if (hand->map && (glyph = cmap_select::map(*hand->map, c)) != 0) {
      face = &*hand;
      scale = hand_scale;
    } else if (sans->map && (glyph = cmap_select::map(*sans->map, c)) != 0) {
      face = &*sans;
      scale = sans_scale;
      shear = 0.21;
    } else {
      // A character in neither face is left out and takes up no space.
      continue;
    }
    pen.scale = scale;
    pen.shear = shear;
    // The result is not needed: a space draws nothing but must still move the pen by its advance.
    face->font.draw(glyph, pen);
    pen.finish();
    pen.x_offset += static_cast<double>(face->font.advance(glyph)) * scale;
  }
  pen.finish();
  if (pen.overflow) return {};
  ScriptOutline out;
  out.polylines = std::move(pen.finished);
  out.advance = pen.x_offset;
  // Both heights come from the handwriting face, even when letters of the sans face were used.
  out.ascent = hand->font.ascent() * hand_scale;
  out.descent = hand->font.descent() * hand_scale;
  return out;
}

}  // namespace folium_fonts::script
