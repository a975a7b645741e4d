// Rich text: sections laid into rows, the galley cache and painting.

#include "loom/ui/gui/rich_text.hpp"

#include <imgui.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace loom_ui::gui::rich {

namespace {

// The code point at `i` and its length; an invalid sequence reads as U+FFFD of one byte.
std::pair<char32_t, std::size_t> decode(const std::string& s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  const auto at = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  if (b < 0x80) return {b, 1};
  if (b >= 0xC2 && b < 0xE0 && cont(1)) return {(static_cast<char32_t>(b & 0x1F) << 6) | at(1), 2};
  if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
    const char32_t c = (static_cast<char32_t>(b & 0x0F) << 12) | (at(1) << 6) | at(2);
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) return {c, 3};
  }
  if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3)) {
    const char32_t c = (static_cast<char32_t>(b & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
    if (c >= 0x10000 && c <= 0x10FFFF) return {c, 4};
  }
  return {0xFFFD, 1};
}

struct Metrics {
  float ascent = 0;
  float descent = 0;
};

Metrics metrics(const Section* s) {
  if (s == nullptr) return {10.4f, 2.6f};
  const float size = std::max(s->size, 0.0f);
  if (s->font == nullptr || s->font->FontSize <= 0) return {size * 0.8f, size * 0.2f};
  const float k = size / s->font->FontSize;
  return {s->font->Ascent * k, -s->font->Descent * k};
}

// The section styling byte `i`: the one that holds it, else the last one starting before
// it, else the first.
std::size_t section_at(const LayoutJob& job, std::size_t i) {
  std::size_t before = 0;
  bool found_before = false;
  for (std::size_t k = 0; k < job.sections.size(); ++k) {
    const Section& s = job.sections[k];
    if (s.start <= i && i < s.end) return k;
    if (s.start <= i) {
      before = k;
      found_before = true;
    }
  }
  return found_before ? before : 0;
}

const Section* section_ptr(const LayoutJob& job, std::size_t k) {
  return k < job.sections.size() ? &job.sections[k] : nullptr;
}

std::uint64_t mix(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}
template <class T>
std::uint64_t mix_value(std::uint64_t h, const T& v) {
  return mix(h, &v, sizeof v);
}

std::uint64_t job_hash(const LayoutJob& job) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  h = mix(h, job.text.data(), job.text.size());
  for (const Section& s : job.sections) {
    h = mix_value(h, s.start);
    h = mix_value(h, s.end);
    h = mix_value(h, reinterpret_cast<std::uintptr_t>(s.font));
    h = mix_value(h, s.size);
    h = mix_value(h, std::bit_cast<std::uint32_t>(s.color));
    h = mix_value(h, s.letter_spacing);
    h = mix_value(h, static_cast<std::uint8_t>(s.italic | (s.underline << 1)));
  }
  h = mix_value(h, job.wrap_width);
  h = mix_value(h, job.max_rows);
  h = mix(h, job.overflow.data(), job.overflow.size());
  h = mix_value(h, static_cast<std::uint8_t>(static_cast<std::uint8_t>(job.align) | (job.break_on_newline << 4)));
  return h;
}

// Sets the row's height, its glyphs' baseline and its width from its glyphs.
void finish_row(const LayoutJob& job, Row& row, float top) {
  Metrics m;
  if (row.glyphs.empty()) {
    m = metrics(section_ptr(job, section_at(job, row.start)));
  } else {
    for (const Glyph& g : row.glyphs) {
      const Metrics gm = metrics(section_ptr(job, g.section));
      m.ascent = std::max(m.ascent, gm.ascent);
      m.descent = std::max(m.descent, gm.descent);
    }
  }
  const float x0 = row.glyphs.empty() ? 0 : row.glyphs.front().x;
  for (Glyph& g : row.glyphs) {
    g.x -= x0;
    g.baseline = m.ascent;
  }
  const float width = row.glyphs.empty() ? 0 : row.glyphs.back().x + row.glyphs.back().advance;
  float shift = 0;
  if (std::isfinite(job.wrap_width) && job.align != Align::Left) {
    const float room = job.wrap_width - width;
    shift = job.align == Align::Centre ? room / 2 : room;
  }
  for (Glyph& g : row.glyphs) g.x += shift;
  row.rect = {shift, top, shift + width, top + std::max(m.ascent + m.descent, 1.0f)};
}

}  // namespace

float advance(const Font* font, float size, char32_t c) {
  if (font == nullptr || font->FontSize <= 0) return size * 0.5f;
  const float k = size / font->FontSize;
  if (c > 0xFFFF) return font->FallbackAdvanceX * k;
  return const_cast<Font*>(font)->GetCharAdvance(static_cast<ImWchar>(c)) * k;
}

void Galley::recompute_rect() {
  if (rows.empty()) {
    rect = {};
    return;
  }
  rect = rows.front().rect;
  for (const Row& r : rows) {
    rect.x0 = std::min(rect.x0, r.rect.x0);
    rect.y0 = std::min(rect.y0, r.rect.y0);
    rect.x1 = std::max(rect.x1, r.rect.x1);
    rect.y1 = std::max(rect.y1, r.rect.y1);
  }
}

Rect Galley::caret_rect(std::size_t byte) const {
  if (rows.empty()) return {0, 0, 1, 1};
  const Row* row = &rows.back();
  for (const Row& r : rows) {
    if (byte < r.end || (byte == r.end && (r.ends_with_newline || &r == &rows.back()))) {
      row = &r;
      break;
    }
  }
  float x = row->rect.x0;
  bool placed = false;
  for (const Glyph& g : row->glyphs) {
    if (g.byte >= byte) {
      x = g.x;
      placed = true;
      break;
    }
  }
  if (!placed && !row->glyphs.empty()) x = row->glyphs.back().x + row->glyphs.back().advance;
  return {x, row->rect.y0, x + 1, row->rect.y1};
}

std::size_t Galley::byte_at(Vec2 point) const {
  if (rows.empty()) return 0;
  const Row* row = &rows.back();
  for (const Row& r : rows) {
    if (point.y < r.rect.y1) {
      row = &r;
      break;
    }
  }
  for (const Glyph& g : row->glyphs)
    if (point.x < g.x + g.advance / 2) return g.byte;
  return row->end;
}

std::shared_ptr<const Galley> layout(const LayoutJob& job) {
  auto galley = std::make_shared<Galley>();
  galley->job = job;
  std::vector<Row>& rows = galley->rows;
  Row row;
  float x = 0;
  std::size_t last_space = std::string::npos;
  const auto end_row = [&](std::size_t at, bool newline, std::size_t next_start) {
    row.end = at;
    row.ends_with_newline = newline;
    rows.push_back(std::move(row));
    row = Row{};
    row.start = next_start;
    x = 0;
    last_space = std::string::npos;
  };
  const std::string& text = job.text;
  for (std::size_t i = 0; i < text.size();) {
    const auto [decoded, length] = decode(text, i);
    char32_t c = decoded;
    const std::size_t at = i;
    i += length;
    if (c == '\n' && job.break_on_newline) {
      end_row(at, true, i);
      continue;
    }
    if (c == '\t') c = ' ';
    if (c < 0x20 || c == 0x7F) continue;
    const std::size_t k = section_at(job, at);
    const Section* s = section_ptr(job, k);
    const float size = s ? s->size : 13.0f;
    const float adv = advance(s ? s->font : nullptr, size, c);
    if (x + adv > job.wrap_width && !row.glyphs.empty()) {
      // Break after the row's last space when a word follows it, else before this glyph.
      std::vector<Glyph> carried;
      std::size_t cut = at;
      if (last_space != std::string::npos && last_space + 1 < row.glyphs.size()) {
        carried.assign(row.glyphs.begin() + static_cast<std::ptrdiff_t>(last_space + 1), row.glyphs.end());
        row.glyphs.resize(last_space + 1);
        cut = carried.front().byte;
      }
      end_row(cut, false, cut);
      for (Glyph& g : carried) {
        g.x = x;
        x += g.advance + (section_ptr(job, g.section) ? job.sections[g.section].letter_spacing : 0);
        row.glyphs.push_back(g);
      }
    }
    if (c == ' ') last_space = row.glyphs.size();
    row.glyphs.push_back({c, at, x, 0, adv, k});
    x += adv + (s ? s->letter_spacing : 0);
  }
  row.end = text.size();
  rows.push_back(std::move(row));
  if (job.max_rows > 0 && rows.size() > job.max_rows) {
    rows.resize(job.max_rows);
    galley->elided = true;
    Row& last = rows.back();
    const std::size_t k = last.glyphs.empty() ? section_at(job, last.start) : last.glyphs.back().section;
    const Section* s = section_ptr(job, k);
    float ox = last.glyphs.empty() ? 0 : last.glyphs.back().x + last.glyphs.back().advance;
    for (std::size_t j = 0; j < job.overflow.size();) {
      const auto [c, length] = decode(job.overflow, j);
      j += length;
      const float adv = advance(s ? s->font : nullptr, s ? s->size : 13.0f, c);
      last.glyphs.push_back({c, last.end, ox, 0, adv, k});
      ox += adv;
    }
  }
  float top = 0;
  for (Row& r : rows) {
    finish_row(job, r, top);
    top = r.rect.y1;
  }
  galley->recompute_rect();
  return galley;
}

std::shared_ptr<const Galley> GalleyCache::get(const LayoutJob& job, std::uint64_t frame) {
  if (frame != swept_) {
    swept_ = frame;
    for (auto it = entries_.begin(); it != entries_.end();)
      it = it->second.used + 1 < frame ? entries_.erase(it) : std::next(it);
  }
  const std::uint64_t key = job_hash(job);
  auto [first, last] = entries_.equal_range(key);
  for (auto it = first; it != last; ++it) {
    if (it->second.galley->job == job) {
      it->second.used = frame;
      return it->second.galley;
    }
  }
  auto galley = layout(job);
  entries_.emplace(key, Entry{galley, frame});
  return galley;
}

GalleyCache& galley_cache(Context& ctx) {
  // One cache for the context, under an id no widget derives.
  return ctx.memory<GalleyCache>(0x6761'6c6c'6579'0001ull);
}

std::shared_ptr<const Galley> cached_layout(Context& ctx, const LayoutJob& job) {
  return galley_cache(ctx).get(job, ctx.frame_number());
}

void paint(const Painter& painter, Vec2 origin, const Galley& galley) {
  ImDrawList* list = painter.draw_list();
  if (list == nullptr) return;
  const Rect clip = painter.clip();
  list->PushClipRect({clip.x0, clip.y0}, {clip.x1, clip.y1}, true);
  for (const Row& row : galley.rows) {
    for (std::size_t n = 0; n < row.glyphs.size(); ++n) {
      const Glyph& g = row.glyphs[n];
      const Section* s = section_ptr(galley.job, g.section);
      if (s == nullptr || s->font == nullptr) continue;
      const float ascent = s->font->FontSize > 0 ? s->font->Ascent * s->size / s->font->FontSize : 0;
      const float baseline = origin.y + row.rect.y0 + g.baseline;
      const ImU32 colour = to_straight(s->color);
      if (g.c != ' ')
        const_cast<Font*>(s->font)->RenderChar(list, s->size, {origin.x + g.x, baseline - ascent}, colour,
                                               static_cast<ImWchar>(g.c > 0xFFFF ? 0xFFFD : g.c));
      if (s->underline) {
        const float y = baseline + std::max(1.0f, s->size * 0.08f);
        list->AddLine({origin.x + g.x, y}, {origin.x + g.x + g.advance, y}, colour,
                      std::max(1.0f, s->size * 0.06f));
      }
    }
  }
  list->PopClipRect();
}

}  // namespace loom_ui::gui::rich
