#include "folium/render/text/device.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "folium/cos/object.hpp"
#include "text/utf8_chars.hpp"

namespace folium_render::text {
namespace {

struct Pt {
  double x;
  double y;
};

std::string number(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, ec == std::errc{} ? end : buf);
  if (std::isfinite(v) && s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

std::string matrix_text(const Affine& m) {
  std::string s = "[";
  for (std::size_t i = 0; i < 6; ++i) {
    if (i) s += ", ";
    s += number(m[i]);
  }
  return s + "]";
}

std::string quoted(std::string_view t) {
  std::string out = "\"";
  for (unsigned char c : t) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u{%x}", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void debug_line(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stderr); }

// The debugging lines and the box of corners that are not numbers are kept out of the
// capture's path: inline there, their code cost the common glyph registers and spills.
[[gnu::cold, gnu::noinline]] void debug_no_unicode(const char* kind, const Affine& m) {
  debug_line(std::string("NOUNICODE ") + kind + " " + matrix_text(m) + "\n");
}

[[gnu::cold, gnu::noinline]] void debug_glyph(const char* kind, std::string_view text,
                                              const Affine& transform,
                                              const Affine& glyph_transform) {
  debug_line(std::string(kind) + " " + quoted(text) + " transform=" + matrix_text(transform) +
             " glyph_transform=" + matrix_text(glyph_transform) + "\n");
}

// The box of the corners that are numbers, each bound made corner by corner.
[[gnu::cold, gnu::noinline]] void box_of_numbers(const std::array<Pt, 4>& q, double& x0,
                                                 double& y0, double& x1, double& y1) {
  x0 = y0 = x1 = y1 = std::numeric_limits<double>::quiet_NaN();
  for (const Pt& p : q) {
    if (!std::isnan(p.x)) {
      x0 = std::isnan(x0) ? p.x : std::min(x0, p.x);
      x1 = std::isnan(x1) ? p.x : std::max(x1, p.x);
    }
    if (!std::isnan(p.y)) {
      y0 = std::isnan(y0) ? p.y : std::min(y0, p.y);
      y1 = std::isnan(y1) ? p.y : std::max(y1, p.y);
    }
  }
}

}  // namespace

void TextDevice::glyph(const GlyphPaint& paint) {
  begin_run(paint);
  std::string_view text;
  if (paint.text) text = *paint.text;
  run_glyph(paint.text ? &text : nullptr, paint.glyph_transform[4], paint.glyph_transform[5],
            paint.width);
}

void TextDevice::begin_run(const GlyphPaint& paint) {
  run_.type3 = paint.type3;
  run_.vertical = paint.vertical;
  run_.glyph_transform = paint.glyph_transform;
  run_.transform = paint.transform;
  // The same sums as `concat` forms, whose linear part does not depend on the translation.
  const Affine& g = paint.glyph_transform;
  const Affine& t = paint.transform;
  run_.linear = {g[0] * t[0] + g[1] * t[2], g[0] * t[1] + g[1] * t[3], g[2] * t[0] + g[3] * t[2],
                 g[2] * t[1] + g[3] * t[3]};
  const std::array<double, 4>& m = run_.linear;
  // `apply` sums x·a + y·c first and adds the translation last, so for the corners at x = 0
  // that first sum, and for the others the y·c product, are the same for every glyph.
  run_.left = {0.0 * m[0] + -200.0 * m[2], 0.0 * m[1] + -200.0 * m[3], 0.0 * m[0] + 800.0 * m[2],
               0.0 * m[1] + 800.0 * m[3]};
  run_.rise = {-200.0 * m[2], -200.0 * m[3], 800.0 * m[2], 800.0 * m[3]};
}

void TextDevice::run_glyph(const std::string_view* glyph_text, double x, double y, double width) {
  const char* kind = run_.type3 ? "t3" : "ol";
  const Affine& t = run_.transform;
  const std::array<double, 4>& lin = run_.linear;
  const Affine m{lin[0], lin[1], lin[2], lin[3], x * t[0] + y * t[2] + t[4],
                 x * t[1] + y * t[3] + t[5]};
  std::string_view text;
  if (glyph_text == nullptr) {
    if (!span_) {
      ++textless_;
      if (debug_) [[unlikely]] debug_no_unicode(kind, m);
      return;
    }
  } else {
    text = *glyph_text;
    if (!span_ && !detail::is_printable_ascii_char(text) && !has_visible_char(text)) {
      ++textless_;
      return;
    }
  }
  if (debug_) [[unlikely]] {
    Affine glyph_transform = run_.glyph_transform;
    glyph_transform[4] = x;
    glyph_transform[5] = y;
    debug_glyph(kind, text, t, glyph_transform);
  }
  const double w = width;
  const Pt u{m[0], m[1]};
  const Pt v{m[2], m[3]};
  const Pt d = run_.vertical ? Pt{-v.x, -v.y} : u;
  // The corners as `apply` gives them, from the run's terms: (x·a + y·c) + e.
  const std::array<double, 4>& left = run_.left;
  const std::array<double, 4>& rise = run_.rise;
  const double wa = w * m[0];
  const double wb = w * m[1];
  const Pt low_left{left[0] + m[4], left[1] + m[5]};
  const Pt high_left{left[2] + m[4], left[3] + m[5]};
  const Pt low_right{(wa + rise[0]) + m[4], (wb + rise[1]) + m[5]};
  const Pt high_right{(wa + rise[2]) + m[4], (wb + rise[3]) + m[5]};
  std::array<Pt, 4> q{};
  if (run_.vertical) {
    q = {high_left, low_left, low_right, high_right};
  } else {
    q = {low_left, low_right, high_right, high_left};
  }
  // Plain minima and maxima in corner order already pass over a later corner that is not a
  // number (every comparison with it is false); they differ from the rule only when the
  // first corner is not a number, which leaves that bound not a number, and then the box is
  // made again corner by corner.
  double x0 = q[0].x;
  double y0 = q[0].y;
  double x1 = x0;
  double y1 = y0;
  for (std::size_t i = 1; i < 4; ++i) {
    x0 = std::min(x0, q[i].x);
    x1 = std::max(x1, q[i].x);
    y0 = std::min(y0, q[i].y);
    y1 = std::max(y1, q[i].y);
  }
  if (std::isnan(x0) || std::isnan(y0)) [[unlikely]] {
    box_of_numbers(q, x0, y0, x1, y1);
  }
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) ||
      x1 - x0 > 10000.0 || y1 - y0 > 10000.0) {
    return;
  }
  // Not hypot: a glyph matrix is never near overflow here (boxes above 10,000 units are
  // refused above), and hypot cost a tenth of the capture.
  const std::uint64_t dx_bits = std::bit_cast<std::uint64_t>(d.x);
  const std::uint64_t dy_bits = std::bit_cast<std::uint64_t>(d.y);
  if (!has_last_direction_ || dx_bits != last_dx_bits_ || dy_bits != last_dy_bits_) {
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    last_direction_ = (length > 0.0 && std::isfinite(length))
                          ? Vector2d{d.x / length, d.y / length}
                          : Vector2d{1.0, 0.0};
    last_quarter_ = quarter_of(last_direction_);
    last_dx_bits_ = dx_bits;
    last_dy_bits_ = dy_bits;
    has_last_direction_ = true;
  }
  const Vector2d direction = last_direction_;
  // Built in place at the end of its list: the text is written once, straight into the
  // glyph, instead of being copied into a record that is then moved into the list.
  CapturedGlyph& captured = (span_ ? span_->glyphs : glyphs_).emplace_back();
  captured.direction = direction;
  captured.quarter = last_quarter_;
  // Almost every text is a character or two, which fits the string's own buffer; writing it
  // there in place costs no call, where appending or assigning calls into the library.
  if (text.size() <= 15) {
    captured.glyph.text.resize_and_overwrite(text.size(), [&text](char* out, std::size_t n) {
      for (std::size_t k = 0; k < n; ++k) out[k] = text[k];
      return n;
    });
  } else {
    captured.glyph.text.assign(text);
  }
  captured.glyph.rect = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                         static_cast<float>(y1)};
  for (std::size_t i = 0; i < 4; ++i) {
    captured.glyph.quad[i] = {static_cast<float>(q[i].x), static_cast<float>(q[i].y)};
  }
  captured.glyph.dir = {static_cast<float>(direction.x), static_cast<float>(direction.y)};
}

void TextDevice::reserve(std::size_t count) {
  std::vector<CapturedGlyph>& list = span_ ? span_->glyphs : glyphs_;
  if (count > list.max_size() - list.size()) return;
  const std::size_t needed = list.size() + count;
  if (needed <= list.capacity()) return;
  list.reserve(std::max(needed, std::min(list.max_size() / 2, list.capacity()) * 2));
}

TextDevice::Mark TextDevice::mark() const noexcept {
  return {events_, (span_ ? span_->glyphs : glyphs_).size()};
}

bool TextDevice::repeat_since(Mark m) {
  std::vector<CapturedGlyph>& list = span_ ? span_->glyphs : glyphs_;
  if (m.events != events_ || m.size > list.size()) return false;
  const std::size_t n = list.size() - m.size;
  list.resize(list.size() + n);
  // Spread from the back so that every original is read before its place is overwritten.
  for (std::size_t k = n; k-- > 0;) {
    list[m.size + 2 * k + 1] = list[m.size + k];
    list[m.size + 2 * k] = list[m.size + k];
  }
  return true;
}

void TextDevice::begin_marked_content() noexcept {
  ++events_;
  if (depth_ != std::numeric_limits<std::size_t>::max()) ++depth_;
}

void TextDevice::actual_text(std::string_view raw_bytes) {
  ++events_;
  if (span_) return;
  folium_cos::object::PdfString s;
  s.bytes.assign(raw_bytes);
  span_ = Span{s.to_text(), depth_, {}};
}

void TextDevice::end_marked_content() {
  ++events_;
  if (span_ && depth_ == span_->depth) end_actual_text();
  if (depth_ > 0) --depth_;
}

void TextDevice::end_actual_text() {
  ++events_;
  if (!span_) return;
  Span span = std::move(*span_);
  span_.reset();
  auto replacement = merge(span.glyphs, span.text);
  if (!replacement) {
    for (CapturedGlyph& g : span.glyphs) {
      if (has_visible_char(g.glyph.text)) glyphs_.push_back(std::move(g));
    }
    return;
  }
  Replaced record;
  record.text = span.text;
  for (const CapturedGlyph& g : span.glyphs) {
    if (has_visible_char(g.glyph.text)) record.pieces.push_back({g.glyph.text, g.glyph.rect});
  }
  if (has_visible_char(span.text)) {
    record.merged = glyphs_.size();
    glyphs_.push_back(std::move(*replacement));
  }
  replaced_.push_back(std::move(record));
}

std::vector<CapturedGlyph> TextDevice::finish() && {
  return text::finish(std::move(glyphs_), replaced_);
}

}  // namespace folium_render::text
