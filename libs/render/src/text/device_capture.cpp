#include "text/device_capture.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "folium/cos/utf8.hpp"
#include "folium/render/raster/job.hpp"

namespace folium_render::text {
namespace {

// Widths already measured: a page shows few distinct glyphs many times, and asking the font
// for each advance was a large part of capturing. Each slot keeps its font alive, so a
// font freed during the run cannot be mistaken for a new one at the same address.
struct WidthSlot {
  fz_font* font;
  int gid;
  int wmode;
  double width;
};
constexpr std::size_t WIDTH_SLOTS = 512;

struct Capture {
  fz_device super;
  WidthSlot widths[WIDTH_SLOTS];
  TextDevice* device;
  std::string* fault;
  // The text of the last fill, held so that its address cannot be reused, with where its
  // glyphs began: a stroke of the same text right after it is the second paint of mode 2/6.
  fz_text* filled;
  fz_matrix filled_ctm;
  TextDevice::Mark filled_mark;
  // One paint record reused for every glyph, so that its text keeps its storage instead of
  // a fresh record and string being made per glyph.
  GlyphPaint* paint;
  // While the relay shows the text itself: text handed over by the rasteriser is not
  // captured, only noted.
  bool refuse;
  bool handed;
};

// The capture behind `dev`, or null while it refuses handed text (which it then notes).
Capture* taking(fz_device* dev) {
  auto* c = reinterpret_cast<Capture*>(dev);
  if (!c->refuse) return c;
  c->handed = true;
  return nullptr;
}

void forget_fill(fz_context* ctx, Capture* c) {
  if (c->filled != nullptr) fz_drop_text(ctx, c->filled);
  c->filled = nullptr;
}

bool same_matrix(fz_matrix a, fz_matrix b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f;
}

// The advance of a glyph in thousandths of an em, by the rule for its kind of font.
double glyph_width(fz_context* ctx, fz_font* font, int gid, int wmode, bool type3) {
  float advance = 0.0F;
  float bound = NAN;
  fz_var(advance);
  fz_var(bound);
  fz_try(ctx) {
    advance = fz_advance_glyph(ctx, font, gid, wmode);
    if (!type3 && !(advance > 0.0F)) {
      const fz_rect r = fz_bound_glyph(ctx, font, gid, fz_identity);
      bound = r.x1 - r.x0;
    }
  }
  fz_catch(ctx) { advance = 0.0F; }
  const double w = static_cast<double>(advance) * 1000.0;
  if (type3) return (w > 0.0 && std::isfinite(w)) ? w : 600.0;
  if (w > 0.0 && std::isfinite(w)) return w;
  const double b = static_cast<double>(bound) * 1000.0;
  return (b >= 500.0) ? b : 500.0;
}

// A code point the rasteriser gives as text; U+FFFD and negative values mean none.
bool usable(int ucs) {
  return ucs >= 0 && ucs != 0xFFFD && ucs <= 0x10FFFF && !(ucs >= 0xD800 && ucs <= 0xDFFF);
}

void note_fault(Capture* c) noexcept {
  try {
    if (c->fault->empty()) *c->fault = raster::panic_message(std::current_exception());
  } catch (...) {
  }
}

// Fills in the parts of the paint record that every glyph of `span` shares and begins the
// device's run with them, so that each glyph only hands over its text, origin and width. False (with the fault noted) when the record
// could not be made.
bool start_span(Capture* c, fz_matrix trm, bool vertical, fz_matrix ctm, bool type3) noexcept {
  try {
    if (c->paint == nullptr) c->paint = new GlyphPaint;
  } catch (...) {
    note_fault(c);
    return false;
  }
  GlyphPaint& paint = *c->paint;
  paint.type3 = type3;
  paint.vertical = vertical;
  paint.glyph_transform = {
      trm.a / 1000.0, trm.b / 1000.0, trm.c / 1000.0, trm.d / 1000.0, 0.0, 0.0};
  paint.transform = {ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f};
  c->device->begin_run(paint);
  return true;
}

template <typename Item>
void take_glyph(Capture* c, const Item* items, int len, int i, double width) noexcept {
  try {
    const Item& item = items[i];
    // One ASCII character, nearly every glyph, is handed over from here: the device copies
    // the text it keeps, so it needs no string of its own on the way.
    if (item.ucs >= 0 && item.ucs < 0x80 && (i + 1 >= len || items[i + 1].gid >= 0)) {
      const char one = static_cast<char>(item.ucs);
      const std::string_view text(&one, 1);
      c->device->run_glyph(&text, item.x, item.y, width);
      return;
    }
    GlyphPaint& paint = *c->paint;
    if (usable(item.ucs)) {
      if (!paint.text) paint.text.emplace();
      std::string& text = *paint.text;
      text.clear();
      folium_cos::utf8::append_utf8(text, static_cast<char32_t>(item.ucs));
      // Further characters of one glyph follow it as items without a glyph.
      for (int j = i + 1; j < len && items[j].gid < 0; ++j) {
        if (usable(items[j].ucs))
          folium_cos::utf8::append_utf8(text, static_cast<char32_t>(items[j].ucs));
      }
    } else {
      paint.text.reset();
    }
    std::string_view text;
    if (paint.text) text = *paint.text;
    c->device->run_glyph(paint.text ? &text : nullptr, item.x, item.y, width);
  } catch (...) {
    note_fault(c);
  }
}

double cached_width(fz_context* ctx, Capture* c, fz_font* font, int gid, int wmode, bool type3) {
  const std::size_t h = (reinterpret_cast<std::uintptr_t>(font) / alignof(std::max_align_t) * 31U +
                         static_cast<unsigned>(gid) * 2U + static_cast<unsigned>(wmode != 0)) %
                        WIDTH_SLOTS;
  WidthSlot& slot = c->widths[h];
  if (slot.font == font && font != nullptr && slot.gid == gid && slot.wmode == wmode)
    return slot.width;
  const double width = glyph_width(ctx, font, gid, wmode, type3);
  if (font != nullptr) {
    fz_drop_font(ctx, slot.font);
    slot = {fz_keep_font(ctx, font), gid, wmode, width};
  }
  return width;
}

// One run of glyphs sharing a font and a glyph matrix; false once a fault ends capture.
template <typename Item>
bool capture_run(fz_context* ctx, Capture* c, fz_font* font, fz_matrix trm, int wmode,
                 fz_matrix ctm, const Item* items, int len) {
  const bool type3 = font != nullptr && font->t3procs != nullptr;
  if (!c->fault->empty() || !start_span(c, trm, wmode != 0, ctm, type3)) return false;
  for (int i = 0; i < len; ++i) {
    if (!c->fault->empty()) return false;
    const Item& item = items[i];
    if (item.gid < 0) continue;
    const double width = cached_width(ctx, c, font, item.gid, wmode, type3);
    take_glyph(c, items, len, i, width);
  }
  return true;
}

void capture(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  auto* c = reinterpret_cast<Capture*>(dev);
  // Room for every item of the text at once (characters beyond a glyph's first count too, so
  // this may be a little more than is captured).
  std::size_t items = 0;
  for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
    if (span->len > 0) items += static_cast<std::size_t>(span->len);
  }
  try {
    c->device->reserve(items);
  } catch (...) {
    note_fault(c);
    return;
  }
  for (const fz_text_span* span = text->head; span != nullptr; span = span->next) {
    if (!capture_run(ctx, c, span->font, span->trm, static_cast<int>(span->wmode), ctm,
                     span->items, span->len))
      return;
  }
}

void fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace*,
               const float*, float, fz_color_params) {
  Capture* c = taking(dev);
  if (c == nullptr) return;
  forget_fill(ctx, c);
  const TextDevice::Mark mark = c->device->mark();
  capture(ctx, dev, text, ctm);
  c->filled = fz_keep_text(ctx, text);
  c->filled_ctm = ctm;
  c->filled_mark = mark;
}

void stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*,
                 fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params) {
  Capture* c = taking(dev);
  if (c == nullptr) return;
  // Filled and then stroked text gives every glyph twice; keeping each copy next to its
  // original lets the layout fold them like any glyph painted twice in place, which a whole
  // line repeated after itself would not be.
  const bool again = c->filled == text && same_matrix(c->filled_ctm, ctm) && c->fault->empty();
  forget_fill(ctx, c);
  bool repeated = false;
  if (again) {
    try {
      repeated = c->device->repeat_since(c->filled_mark);
    } catch (...) {
      try {
        if (c->fault->empty()) *c->fault = raster::panic_message(std::current_exception());
      } catch (...) {
      }
      return;
    }
  }
  if (!repeated) capture(ctx, dev, text, ctm);
}

void ignore_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  Capture* c = taking(dev);
  if (c == nullptr) return;
  forget_fill(ctx, c);
  capture(ctx, dev, text, ctm);
}

void drop_capture(fz_context* ctx, fz_device* dev) {
  auto* c = reinterpret_cast<Capture*>(dev);
  forget_fill(ctx, c);
  for (WidthSlot& slot : c->widths) fz_drop_font(ctx, slot.font);
  delete c->paint;
  c->paint = nullptr;
}

}  // namespace

fz_device* new_capture_device(fz_context* ctx, TextDevice* device, std::string* fault) {
  auto* c = static_cast<Capture*>(static_cast<void*>(fz_new_device_of_size(ctx, sizeof(Capture))));
  c->device = device;
  c->fault = fault;
  c->filled = nullptr;
  c->filled_ctm = fz_identity;
  c->filled_mark = {};
  c->paint = nullptr;
  c->refuse = false;
  c->handed = false;
  for (WidthSlot& slot : c->widths) slot = {nullptr, 0, 0, 0.0};
  c->super.drop_device = drop_capture;
  c->super.fill_text = fill_text;
  c->super.stroke_text = stroke_text;
  c->super.ignore_text = ignore_text;
  return &c->super;
}

void ShownText::clear(fz_context* ctx) noexcept {
  for (const Run& run : runs) fz_drop_font(ctx, run.font);
  runs.clear();
  items.clear();
}

void capture_shown(fz_context* ctx, fz_device* dev, const ShownText& text, fz_matrix ctm) {
  auto* c = reinterpret_cast<Capture*>(dev);
  // As a filled or invisible text object arrives: the fill before it is no longer the one a
  // stroke could repeat.
  forget_fill(ctx, c);
  try {
    c->device->reserve(text.items.size());
  } catch (...) {
    note_fault(c);
    return;
  }
  std::size_t begin = 0;
  for (const ShownText::Run& run : text.runs) {
    const fz_matrix trm{run.a, run.b, run.c, run.d, 0.0F, 0.0F};
    if (!capture_run(ctx, c, run.font, trm, 0, ctm, text.items.data() + begin,
                     static_cast<int>(run.end - begin)))
      return;
    begin = run.end;
  }
}

void refuse_handed_text(fz_device* dev) noexcept { reinterpret_cast<Capture*>(dev)->refuse = true; }

bool handed_text(fz_device* dev) noexcept { return reinterpret_cast<Capture*>(dev)->handed; }

}  // namespace folium_render::text
