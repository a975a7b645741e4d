#include "mupdf/relay.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <vector>

#include "folium/render/raster/job.hpp"
#include "folium/render/text/device.hpp"
#include "text/device_capture.hpp"

namespace folium_render::mupdf {
namespace {

struct Shower;

struct Relay {
  pdf_processor super;
  pdf_processor* inner;
  RelayState* state;
  // Set when the relay shows the text itself.
  Shower* shower;
};

void stop(RelayState& s) noexcept {
  s.stopped = true;
  if (s.cookie != nullptr) s.cookie->abort = 1;
}

// Whether the next operator may run.
bool gate(Relay* r) noexcept {
  // The interpreter counts hidden optional content on the processor it drives, the relay;
  // the content processor behind it decides from its own count whether to paint.
  r->inner->hidden = r->super.hidden;
  RelayState& s = *r->state;
  if (s.stopped) return false;
  const raster::InterpreterSettings& settings = *s.settings;
  if (settings.cancel && settings.cancel->load(std::memory_order_relaxed)) {
    s.cancelled = true;
    stop(s);
    return false;
  }
  ++s.ops;
  if (s.ops > settings.operator_limit) {
    s.truncated = true;
    stop(s);
    return false;
  }
  if (settings.deadline && (s.ops & 63U) == 1 &&
      std::chrono::steady_clock::now() > *settings.deadline) {
    s.deadline_passed = true;
    stop(s);
    return false;
  }
  return true;
}

void record_fault(RelayState& s, const std::exception_ptr& fault) noexcept {
  try {
    if (!s.fault) s.fault = raster::panic_message(fault);
  } catch (...) {
  }
  stop(s);
}

// Showing text without the content processor. For every glyph the content processor works
// out a box (used only for groups, clips and patterns) and adds the glyph to a text object,
// which the capture device then reads back; for a text capture both are thrown away. So the
// relay keeps the text parts of the graphics state and the text matrices as the content
// processor keeps them, works out each glyph's matrix, glyph and characters with the same
// library calls and the same arithmetic, and holds the glyphs until the moment the content
// processor would paint its text object (the operators that end a text object), when they go
// to the capture device as that object would have. Whatever it does not show exactly as
// the content processor would (other render modes, Type3 and vertical fonts, fills that are
// not plain colours, soft masks, text painted from inside patterns or masks) abandons the
// run, and the page is captured again through the content processor.
struct ShownState {
  fz_matrix ctm;
  float char_space = 0.0F;
  float word_space = 0.0F;
  float scale = 1.0F;
  float leading = 0.0F;
  pdf_font_desc* font = nullptr;  // kept
  float size = -1.0F;
  int render = 0;
  float rise = 0.0F;
  bool plain_fill = true;
  bool soft_mask = false;
};

// What a font gives for one character code: its advance, glyph and characters. A page shows
// few distinct characters many times; each slot keeps its font, so that a font freed during
// the run cannot be taken for a new one at the same address.
struct CharSlot {
  pdf_font_desc* font = nullptr;
  int cid = 0;
  pdf_hmtx h{};
  int gid = 0;
  int count = 0;
  int ucs[PDF_MRANGE_CAP]{};
};
constexpr std::size_t CHAR_SLOTS = 256;

struct Shower {
  fz_device* device = nullptr;
  std::vector<CharSlot> chars;
  // The content processor starts with two copies of its first state, the lower one the
  // parent that a stray Q may restore.
  std::vector<ShownState> stack;
  // Only the text matrices are used; the content processor starts them as the identity.
  pdf_text_object_state tos{};
  // A text object is open (the content processor would hold one) and its render mode.
  bool open = false;
  int mode = 0;
  text::ShownText text;
  // The last font's one-byte codes, each byte's CID once the encoding has read that byte as
  // a whole code (NOT_READ until then), so that a page's text does not decode and look up
  // every byte again. The font is held so that its address cannot be reused meanwhile.
  static constexpr int NOT_READ = -2;
  pdf_font_desc* byte_font = nullptr;
  std::array<int, 256> byte_cid{};
};

void abandon(RelayState& s) noexcept {
  s.shown_abandoned = true;
  stop(s);
}

void drop_shower(fz_context* ctx, Shower* w) noexcept {
  if (w == nullptr) return;
  for (ShownState& g : w->stack) pdf_drop_font(ctx, g.font);
  for (CharSlot& slot : w->chars) pdf_drop_font(ctx, slot.font);
  pdf_drop_font(ctx, w->byte_font);
  w->text.clear(ctx);
  delete w;
}

// Where the content processor paints its text object: a fill (render mode 0) unless the
// content is hidden, an invisible text (mode 3), nothing for a clip alone (mode 7).
void paint_shown(fz_context* ctx, Relay* r) noexcept {
  Shower& w = *r->shower;
  if (!w.open) return;
  w.open = false;
  if (!w.text.items.empty()) {
    const ShownState& g = w.stack.back();
    bool capture = w.mode == 3;
    if (w.mode == 0 && r->inner->hidden == 0) {
      if (g.plain_fill && !g.soft_mask) {
        capture = true;
      } else {
        abandon(*r->state);
      }
    }
    if (capture) text::capture_shown(ctx, w.device, w.text, g.ctm);
  }
  w.text.clear(ctx);
}

void shown_push(fz_context* ctx, Shower& w) {
  w.stack.push_back(w.stack.back());
  pdf_keep_font(ctx, w.stack.back().font);
}

void shown_pop(fz_context* ctx, Shower& w) noexcept {
  if (w.stack.size() <= 1) return;
  pdf_drop_font(ctx, w.stack.back().font);
  w.stack.pop_back();
}

// The product one × two (one applied first), as the rasteriser's own product forms it, here
// where a call for every glyph shown cost a twentieth of reading a page's text.
inline fz_matrix product(const fz_matrix& one, const fz_matrix& two) {
  fz_matrix out;
  out.a = one.a * two.a + one.b * two.c;
  out.b = one.a * two.b + one.b * two.d;
  out.c = one.c * two.a + one.d * two.c;
  out.d = one.c * two.b + one.d * two.d;
  out.e = one.e * two.a + one.f * two.c + two.e;
  out.f = one.e * two.b + one.f * two.d + two.f;
  return out;
}

// The text matrix moved along its own first axis by tx, in the rasteriser's own sums (the
// zero times the second axis kept, as it keeps it), here where it ran once for every glyph.
inline void move_along(fz_matrix& m, float tx) {
  m.e += tx * m.a + 0.0F * m.c;
  m.f += tx * m.b + 0.0F * m.d;
}

void show_char(fz_context* ctx, Relay* r, pdf_font_desc* fontdesc, int cid) {
  Shower& w = *r->shower;
  const ShownState& g = w.stack.back();
  fz_matrix tsm;
  tsm.a = g.size * g.scale;
  tsm.b = 0.0F;
  tsm.c = 0.0F;
  tsm.d = g.size;
  tsm.e = 0.0F;
  tsm.f = g.rise;
  const std::size_t hash =
      (reinterpret_cast<std::uintptr_t>(fontdesc) / alignof(std::max_align_t) * 31U +
       static_cast<unsigned>(cid)) %
      CHAR_SLOTS;
  CharSlot& slot = w.chars[hash];
  if (slot.font != fontdesc || slot.cid != cid) {
    CharSlot fresh;
    fresh.font = fontdesc;
    fresh.cid = cid;
    fresh.h = pdf_lookup_hmtx(ctx, fontdesc, cid);
    fresh.gid = pdf_font_cid_to_gid(ctx, fontdesc, cid);
    if (fontdesc->to_unicode != nullptr)
      fresh.count =
          pdf_lookup_cmap_full(fontdesc->to_unicode, static_cast<unsigned>(cid), fresh.ucs);
    if (fresh.count == 0 && static_cast<std::size_t>(cid) < fontdesc->cid_to_ucs_len) {
      fresh.ucs[0] = fontdesc->cid_to_ucs[cid];
      fresh.count = 1;
    }
    if (fresh.count == 0 || (fresh.count == 1 && fresh.ucs[0] == 0)) {
      fresh.ucs[0] = 0xFFFD;
      fresh.count = 1;
    }
    pdf_drop_font(ctx, slot.font);
    pdf_keep_font(ctx, fontdesc);
    slot = fresh;
  }
  const float w0 = static_cast<float>(slot.h.w) * 0.001F;
  const float char_tx = (w0 * g.size + g.char_space) * g.scale;
  const fz_matrix trm = product(tsm, w.tos.tm);
  const int gid = slot.gid;
  if (!w.open || g.render != w.mode) {
    paint_shown(ctx, r);
    w.open = true;
    w.mode = w.stack.back().render;
  }
  const int* ucs = slot.ucs;
  const int count = slot.count;
  text::ShownText& t = w.text;
  fz_font* font = fontdesc->font;
  if (t.runs.empty() || t.runs.back().font != font || t.runs.back().a != trm.a ||
      t.runs.back().b != trm.b || t.runs.back().c != trm.c || t.runs.back().d != trm.d) {
    t.runs.push_back({font, trm.a, trm.b, trm.c, trm.d, t.items.size()});
    fz_keep_font(ctx, font);
  }
  t.items.push_back({trm.e, trm.f, gid, ucs[0]});
  for (int i = 1; i < count; ++i) t.items.push_back({trm.e, trm.f, -1, ucs[i]});
  t.runs.back().end = t.items.size();
  move_along(w.tos.tm, char_tx);
}

void show_space(Shower& w, float tadj) {
  move_along(w.tos.tm, tadj * w.stack.back().scale);
}

void show_bytes(fz_context* ctx, Relay* r, pdf_font_desc* fontdesc, unsigned char* buf,
                std::size_t len) {
  Shower& w = *r->shower;
  if (w.byte_font != fontdesc) {
    pdf_drop_font(ctx, w.byte_font);
    w.byte_font = pdf_keep_font(ctx, fontdesc);
    w.byte_cid.fill(Shower::NOT_READ);
  }
  unsigned char* end = buf + len;
  while (buf < end) {
    const unsigned char byte = *buf;
    int cid = w.byte_cid[byte];
    unsigned int cpt = byte;
    int n = 1;
    if (cid == Shower::NOT_READ) {
      n = pdf_decode_cmap(fontdesc->encoding, buf, end, &cpt);
      cid = pdf_lookup_cmap(fontdesc->encoding, cpt);
      // A byte read as a one-byte code is that code wherever it stands. A zero byte is never
      // kept: the encoding answers a code it cannot read with a zero too, and whether it can
      // depends on the bytes after it.
      if (n == 1 && cpt == byte && byte != 0) w.byte_cid[byte] = cid;
    }
    buf += n;
    if (cid >= 0) show_char(ctx, r, fontdesc, cid);
    if (cpt == 32 && n == 1) show_space(w, w.stack.back().word_space);
  }
}

// The font for showing text, or null when there is none (nothing is shown) or when the
// relay does not show this text itself (the run is abandoned).
pdf_font_desc* shown_font(Relay* r) noexcept {
  const ShownState& g = r->shower->stack.back();
  pdf_font_desc* fontdesc = g.font;
  if (fontdesc == nullptr) return nullptr;
  if (fontdesc->font == nullptr || fontdesc->font->t3procs != nullptr || fontdesc->wmode != 0 ||
      !(g.render == 0 || g.render == 3 || g.render == 7)) {
    abandon(*r->state);
    return nullptr;
  }
  return fontdesc;
}

// Runs one of the relay's own text steps, a fault in it stopping the run.
template <typename F>
void shown_step(Relay* r, F&& step) noexcept {
  try {
    step(*r->shower);
  } catch (...) {
    record_fault(*r->state, std::current_exception());
  }
}

void shown_Tj(fz_context* ctx, pdf_processor* proc, char* str, std::size_t len) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  shown_step(r, [&](Shower&) {
    pdf_font_desc* fontdesc = shown_font(r);
    if (fontdesc != nullptr)
      show_bytes(ctx, r, fontdesc, reinterpret_cast<unsigned char*>(str), len);
  });
}

void shown_squote(fz_context* ctx, pdf_processor* proc, char* str, std::size_t len) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  shown_step(r, [&](Shower& w) {
    pdf_tos_newline(&w.tos, w.stack.back().leading);
    pdf_font_desc* fontdesc = shown_font(r);
    if (fontdesc != nullptr)
      show_bytes(ctx, r, fontdesc, reinterpret_cast<unsigned char*>(str), len);
  });
}

void shown_dquote(fz_context* ctx, pdf_processor* proc, float aw, float ac, char* str,
                  std::size_t len) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  shown_step(r, [&](Shower& w) {
    w.stack.back().word_space = aw;
    w.stack.back().char_space = ac;
    pdf_tos_newline(&w.tos, w.stack.back().leading);
    pdf_font_desc* fontdesc = shown_font(r);
    if (fontdesc != nullptr)
      show_bytes(ctx, r, fontdesc, reinterpret_cast<unsigned char*>(str), len);
  });
}

void shown_TJ(fz_context* ctx, pdf_processor* proc, pdf_obj* array) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  shown_step(r, [&](Shower& w) {
    pdf_font_desc* fontdesc = shown_font(r);
    if (fontdesc == nullptr) return;
    if (pdf_is_array(ctx, array)) {
      const int n = pdf_array_len(ctx, array);
      for (int i = 0; i < n; ++i) {
        pdf_obj* item = pdf_array_get(ctx, array, i);
        if (pdf_is_string(ctx, item)) {
          show_bytes(ctx, r, fontdesc, reinterpret_cast<unsigned char*>(pdf_to_str_buf(ctx, item)),
                     pdf_to_str_len(ctx, item));
        } else {
          show_space(w, -pdf_to_real(ctx, item) * w.stack.back().size * 0.001F);
        }
      }
    } else if (pdf_is_string(ctx, array)) {
      show_bytes(ctx, r, fontdesc, reinterpret_cast<unsigned char*>(pdf_to_str_buf(ctx, array)),
                 pdf_to_str_len(ctx, array));
    }
  });
}

// The text state operators: kept here and passed on, so that the content processor keeps the
// same state for whatever it still draws itself.
template <auto Member, auto Apply, typename F>
struct ShownSet;

template <auto Member, auto Apply, typename... Args>
struct ShownSet<Member, Apply, void (*)(fz_context*, pdf_processor*, Args...)> {
  static void call(fz_context* ctx, pdf_processor* proc, Args... args) {
    auto* r = reinterpret_cast<Relay*>(proc);
    if (!gate(r)) return;
    shown_step(r, [&](Shower& w) { Apply(ctx, r, w, args...); });
    auto fn = r->inner->*Member;
    if (fn != nullptr && !r->state->stopped) fn(ctx, r->inner, args...);
  }
};

void apply_BT(fz_context*, Relay*, Shower& w) {
  w.tos.tm = fz_identity;
  w.tos.tlm = fz_identity;
}
void apply_Tc(fz_context*, Relay*, Shower& w, float v) { w.stack.back().char_space = v; }
void apply_Tw(fz_context*, Relay*, Shower& w, float v) { w.stack.back().word_space = v; }
void apply_Tz(fz_context*, Relay*, Shower& w, float v) { w.stack.back().scale = v / 100; }
void apply_TL(fz_context*, Relay*, Shower& w, float v) { w.stack.back().leading = v; }
void apply_Tr(fz_context*, Relay*, Shower& w, int v) { w.stack.back().render = v; }
void apply_Ts(fz_context*, Relay*, Shower& w, float v) { w.stack.back().rise = v; }
void apply_Tf(fz_context* ctx, Relay*, Shower& w, const char*, pdf_font_desc* font, float size) {
  ShownState& g = w.stack.back();
  pdf_drop_font(ctx, g.font);
  g.font = pdf_keep_font(ctx, font);
  g.size = size;
}
void apply_Td(fz_context*, Relay*, Shower& w, float tx, float ty) {
  pdf_tos_translate(&w.tos, tx, ty);
}
void apply_TD(fz_context*, Relay*, Shower& w, float tx, float ty) {
  w.stack.back().leading = -ty;
  pdf_tos_translate(&w.tos, tx, ty);
}
void apply_Tm(fz_context*, Relay*, Shower& w, float a, float b, float c, float d, float e,
              float f) {
  pdf_tos_set_matrix(&w.tos, a, b, c, d, e, f);
}
void apply_Tstar(fz_context*, Relay*, Shower& w) { pdf_tos_newline(&w.tos, w.stack.back().leading); }

// The operators after which the content processor paints the text object it holds (before
// acting on them), with what they change here.
void apply_paint(fz_context* ctx, Relay* r, Shower&) { paint_shown(ctx, r); }
template <typename... Args>
void paint_only(fz_context* ctx, Relay* r, Shower& w, Args...) {
  apply_paint(ctx, r, w);
}
void apply_cm(fz_context* ctx, Relay* r, Shower& w, float a, float b, float c, float d, float e,
              float f) {
  paint_shown(ctx, r);
  const fz_matrix m{a, b, c, d, e, f};
  w.stack.back().ctm = fz_concat(m, w.stack.back().ctm);
}
void apply_cs(fz_context* ctx, Relay* r, Shower& w, const char* name, fz_colorspace*) {
  paint_shown(ctx, r);
  w.stack.back().plain_fill = std::strcmp(name, "Pattern") != 0;
}
template <typename... Args>
void apply_fill_not_plain(fz_context* ctx, Relay* r, Shower& w, Args...) {
  paint_shown(ctx, r);
  w.stack.back().plain_fill = false;
}
template <typename... Args>
void apply_fill_plain(fz_context* ctx, Relay* r, Shower& w, Args...) {
  paint_shown(ctx, r);
  w.stack.back().plain_fill = true;
}
void apply_SMask(fz_context* ctx, Relay* r, Shower& w, pdf_obj* smask, pdf_obj*, float*, int) {
  paint_shown(ctx, r);
  w.stack.back().soft_mask = smask != nullptr;
}

template <auto Member, typename F>
struct Forward;

template <auto Member, typename... Args>
struct Forward<Member, void (*)(fz_context*, pdf_processor*, Args...)> {
  static void call(fz_context* ctx, pdf_processor* proc, Args... args) {
    auto* r = reinterpret_cast<Relay*>(proc);
    if (!gate(r)) return;
    auto fn = r->inner->*Member;
    if (fn != nullptr) fn(ctx, r->inner, args...);
  }
};

#define FOLIUM_FORWARD(name) \
  r->super.name = &Forward<&pdf_processor::name, decltype(pdf_processor::name)>::call

void relay_END(fz_context* ctx, pdf_processor* proc) {
  auto* r = reinterpret_cast<Relay*>(proc);
  // A form run by the relay ends its own stream; only the outermost end reaches the inner
  // processor.
  if (r->state->form_depth != 0) return;
  if (r->shower != nullptr) shown_step(r, [&](Shower&) { paint_shown(ctx, r); });
  if (r->inner->op_END != nullptr) r->inner->op_END(ctx, r->inner);
}

void relay_BMC(fz_context* ctx, pdf_processor* proc, const char* tag) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  r->state->text->begin_marked_content();
  if (r->inner->op_BMC != nullptr) r->inner->op_BMC(ctx, r->inner, tag);
}

void actual_text(RelayState& s, const char* bytes, std::size_t size) noexcept {
  try {
    s.text->actual_text(std::string_view(bytes, size));
  } catch (...) {
    record_fault(s, std::current_exception());
  }
}

void relay_BDC(fz_context* ctx, pdf_processor* proc, const char* tag, pdf_obj* raw,
               pdf_obj* cooked) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  r->state->text->begin_marked_content();
  pdf_obj* value = pdf_dict_get(ctx, cooked, PDF_NAME(ActualText));
  if (pdf_is_string(ctx, value)) {
    std::size_t size = 0;
    const char* bytes = pdf_to_string(ctx, value, &size);
    actual_text(*r->state, bytes, size);
  }
  if (r->inner->op_BDC != nullptr) r->inner->op_BDC(ctx, r->inner, tag, raw, cooked);
}

void end_marked(RelayState& s) noexcept {
  try {
    s.text->end_marked_content();
  } catch (...) {
    record_fault(s, std::current_exception());
  }
}

void relay_EMC(fz_context* ctx, pdf_processor* proc) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  end_marked(*r->state);
  if (r->inner->op_EMC != nullptr) r->inner->op_EMC(ctx, r->inner);
}

// The content processor's Q: its text object painted, then the state before the matching q.
void shown_restore(fz_context* ctx, Relay* r) noexcept {
  if (r->shower == nullptr) return;
  shown_step(r, [&](Shower& w) {
    paint_shown(ctx, r);
    shown_pop(ctx, w);
  });
}

// Runs a form's content through this relay, so that its marked content and glyphs reach the
// text device the same way as the page's.
void relay_Do_form(fz_context* ctx, pdf_processor* proc, const char*, pdf_obj* form,
                   pdf_obj* page_resources) {
  auto* r = reinterpret_cast<Relay*>(proc);
  RelayState& s = *r->state;
  if (!gate(r)) return;
  const int num = pdf_to_num(ctx, form);
  if (s.form_depth >= 32) return;
  if (image_coded(ctx, form)) {
    s.truncated = true;
    return;
  }
  for (int i = 0; i < s.form_depth; ++i) {
    if (num != 0 && s.form_stack[i] == num) return;
  }
  const fz_matrix m = pdf_xobject_matrix(ctx, form);
  pdf_obj* resources = pdf_xobject_resources(ctx, form);
  if (resources == nullptr) resources = page_resources;
  pdf_processor* inner = r->inner;
  if (r->shower != nullptr) {
    shown_step(r, [&](Shower& w) {
      shown_push(ctx, w);
      apply_cm(ctx, r, w, m.a, m.b, m.c, m.d, m.e, m.f);
    });
  }
  inner->op_q(ctx, inner);
  inner->op_cm(ctx, inner, m.a, m.b, m.c, m.d, m.e, m.f);
  s.form_stack[s.form_depth] = num;
  ++s.form_depth;
  const int q_depth = s.q_depth;
  fz_try(ctx) pdf_process_contents(ctx, proc, s.doc, resources, form, s.cookie);
  fz_always(ctx) {
    for (; s.q_depth > q_depth; --s.q_depth) {
      shown_restore(ctx, r);
      inner->op_Q(ctx, inner);
    }
    --s.form_depth;
    shown_restore(ctx, r);
    inner->op_Q(ctx, inner);
  }
  fz_catch(ctx) {
    // A damaged form leaves the rest of the page readable; what it held is missing.
    if (!s.stopped) s.truncated = true;
  }
}

// The content processor's own form handler, and the run it draws for; one recording at a time
// per thread (the document's lock is held while recording).
thread_local void (*drawn_Do_form)(fz_context*, pdf_processor*, const char*, pdf_obj*,
                                   pdf_obj*) = nullptr;
thread_local RelayState* drawn_state = nullptr;

bool known_faulty(const RelayState& s, const pdf_obj* form) {
  if (s.faulty_forms == nullptr) return false;
  for (const pdf_obj* f : *s.faulty_forms) {
    if (f == form) return true;
  }
  return false;
}

// Draws a form with the content processor's handler, at any depth of nesting. On an error
// inside a form the rasteriser gives up the content stream that holds it, and with it the rest
// of the page, leaving its graphics state and clips where the error struck. So a form that
// fails is noted, the run stops, and the page is recorded again without it: the fault ends
// that form only, and the page counts as truncated.
void guarded_Do_form(fz_context* ctx, pdf_processor* proc, const char* name, pdf_obj* form,
                     pdf_obj* page_resources) {
  auto draw = drawn_Do_form;
  RelayState* s = drawn_state;
  if (draw == nullptr || s == nullptr) return;
  if (known_faulty(*s, form)) {
    s->truncated = true;
    return;
  }
  fz_try(ctx) draw(ctx, proc, name, form, page_resources);
  fz_catch(ctx) {
    // Our own stop (cancel, deadline, budget) ends the whole run.
    if (fz_caught(ctx) == FZ_ERROR_ABORT || s->stopped) fz_rethrow(ctx);
    s->truncated = true;
    if (s->faulty_forms != nullptr && s->redo_budget > 0) {
      try {
        s->faulty_forms->push_back(form);
        --s->redo_budget;
        s->redo = true;
        stop(*s);
      } catch (...) {
        // Without room to note it, the run goes on past the failed form.
      }
    }
  }
}

// Text capture runs forms itself: q and Q are counted so that a form that fails midway can
// give back the levels it left open.
void relay_q(fz_context* ctx, pdf_processor* proc) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  if (r->inner->op_q == nullptr) return;
  if (r->shower != nullptr) shown_step(r, [&](Shower& w) { shown_push(ctx, w); });
  r->inner->op_q(ctx, r->inner);
  ++r->state->q_depth;
}

void relay_Q(fz_context* ctx, pdf_processor* proc) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  if (r->inner->op_Q == nullptr) return;
  shown_restore(ctx, r);
  r->inner->op_Q(ctx, r->inner);
  if (r->state->q_depth > 0) --r->state->q_depth;
}

bool too_large(fz_image* image) {
  return image != nullptr && static_cast<double>(image->w) * image->h > max_image_pixels;
}

void relay_Do_image(fz_context* ctx, pdf_processor* proc, const char* name, fz_image* image) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  if (r->state->text != nullptr) return;  // text capture has no use for images
  if (too_large(image)) {
    r->state->truncated = true;
    return;
  }
  if (r->inner->op_Do_image != nullptr) r->inner->op_Do_image(ctx, r->inner, name, image);
}

void relay_BI(fz_context* ctx, pdf_processor* proc, fz_image* image, const char* cs) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  if (r->state->text != nullptr) return;
  if (too_large(image)) {
    r->state->truncated = true;
    return;
  }
  if (r->inner->op_BI != nullptr) r->inner->op_BI(ctx, r->inner, image, cs);
}

void raster_Do_form(fz_context* ctx, pdf_processor* proc, const char* name, pdf_obj* form,
                    pdf_obj* page_resources) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  if (image_coded(ctx, form)) {
    r->state->truncated = true;
    return;
  }
  if (r->inner->op_Do_form != nullptr)
    r->inner->op_Do_form(ctx, r->inner, name, form, page_resources);
}

bool image_filter(fz_context* ctx, pdf_obj* name) {
  return pdf_name_eq(ctx, name, PDF_NAME(JBIG2Decode)) ||
         pdf_name_eq(ctx, name, PDF_NAME(JPXDecode)) ||
         pdf_name_eq(ctx, name, PDF_NAME(DCTDecode)) || pdf_name_eq(ctx, name, PDF_NAME(DCT)) ||
         pdf_name_eq(ctx, name, PDF_NAME(CCITTFaxDecode)) || pdf_name_eq(ctx, name, PDF_NAME(CCF));
}

}  // namespace

bool image_coded(fz_context* ctx, pdf_obj* stream) {
  pdf_obj* filter = pdf_dict_get(ctx, stream, PDF_NAME(Filter));
  if (pdf_is_name(ctx, filter)) return image_filter(ctx, filter);
  const int n = pdf_array_len(ctx, filter);
  for (int i = 0; i < n; ++i) {
    if (image_filter(ctx, pdf_array_get(ctx, filter, i))) return true;
  }
  return false;
}

void RelayState::restart(fz_cookie* next) noexcept {
  cookie = next;
  ops = 0;
  truncated = false;
  stopped = cancelled || deadline_passed || redo || fault.has_value() || shown_abandoned;
  if (stopped && cookie != nullptr) cookie->abort = 1;
}

namespace {

void drop_relay(fz_context* ctx, pdf_processor* proc) {
  auto* r = reinterpret_cast<Relay*>(proc);
  drop_shower(ctx, r->shower);
  r->shower = nullptr;
}

#define FOLIUM_SHOWN(name, apply)                                                \
  r->super.name = &ShownSet<&pdf_processor::name, apply,                         \
                            decltype(pdf_processor::name)>::call

// The relay takes over showing text (see Shower) for a run that starts with `ctm`.
void start_showing(fz_context* ctx, Relay* r, fz_matrix ctm) {
  auto* w = new (std::nothrow) Shower;
  if (w == nullptr) return;
  try {
    ShownState first;
    first.ctm = ctm;
    w->stack.reserve(16);
    w->chars.resize(CHAR_SLOTS);
    w->stack.push_back(first);
    w->stack.push_back(first);
  } catch (...) {
    delete w;
    return;
  }
  w->tos.tm = fz_identity;
  w->tos.tlm = fz_identity;
  w->device = r->state->shown_device;
  r->shower = w;
  r->super.drop_processor = drop_relay;
  text::refuse_handed_text(w->device);
  (void)ctx;
  r->super.op_Tj = shown_Tj;
  r->super.op_TJ = shown_TJ;
  r->super.op_squote = shown_squote;
  r->super.op_dquote = shown_dquote;
  FOLIUM_SHOWN(op_BT, apply_BT);
  FOLIUM_SHOWN(op_Tc, apply_Tc);
  FOLIUM_SHOWN(op_Tw, apply_Tw);
  FOLIUM_SHOWN(op_Tz, apply_Tz);
  FOLIUM_SHOWN(op_TL, apply_TL);
  FOLIUM_SHOWN(op_Tr, apply_Tr);
  FOLIUM_SHOWN(op_Ts, apply_Ts);
  FOLIUM_SHOWN(op_Tf, apply_Tf);
  FOLIUM_SHOWN(op_Td, apply_Td);
  FOLIUM_SHOWN(op_TD, apply_TD);
  FOLIUM_SHOWN(op_Tm, apply_Tm);
  FOLIUM_SHOWN(op_Tstar, apply_Tstar);
  FOLIUM_SHOWN(op_ET, apply_paint);
  FOLIUM_SHOWN(op_cm, apply_cm);
  FOLIUM_SHOWN(op_cs, apply_cs);
  FOLIUM_SHOWN(op_CS, (paint_only<const char*, fz_colorspace*>));
  FOLIUM_SHOWN(op_sc_pattern, (apply_fill_not_plain<const char*, pdf_pattern*, int, float*>));
  FOLIUM_SHOWN(op_SC_pattern, (paint_only<const char*, pdf_pattern*, int, float*>));
  FOLIUM_SHOWN(op_sc_shade, (apply_fill_not_plain<const char*, fz_shade*>));
  FOLIUM_SHOWN(op_SC_shade, (paint_only<const char*, fz_shade*>));
  FOLIUM_SHOWN(op_sc_color, (paint_only<int, float*>));
  FOLIUM_SHOWN(op_SC_color, (paint_only<int, float*>));
  FOLIUM_SHOWN(op_g, apply_fill_plain<float>);
  FOLIUM_SHOWN(op_rg, (apply_fill_plain<float, float, float>));
  FOLIUM_SHOWN(op_k, (apply_fill_plain<float, float, float, float>));
  FOLIUM_SHOWN(op_G, paint_only<float>);
  FOLIUM_SHOWN(op_RG, (paint_only<float, float, float>));
  FOLIUM_SHOWN(op_K, (paint_only<float, float, float, float>));
  FOLIUM_SHOWN(op_gs_SMask, apply_SMask);
  FOLIUM_SHOWN(op_w, paint_only<float>);
  FOLIUM_SHOWN(op_j, paint_only<int>);
  FOLIUM_SHOWN(op_J, paint_only<int>);
  FOLIUM_SHOWN(op_M, paint_only<float>);
  FOLIUM_SHOWN(op_d, (paint_only<pdf_obj*, float>));
  FOLIUM_SHOWN(op_ri, paint_only<const char*>);
  FOLIUM_SHOWN(op_gs_BM, paint_only<const char*>);
  FOLIUM_SHOWN(op_gs_ca, paint_only<float>);
  FOLIUM_SHOWN(op_gs_CA, paint_only<float>);
  FOLIUM_SHOWN(op_gs_op, paint_only<int>);
  FOLIUM_SHOWN(op_gs_OP, paint_only<int>);
  FOLIUM_SHOWN(op_gs_OPM, paint_only<int>);
  FOLIUM_SHOWN(op_gs_UseBlackPtComp, paint_only<pdf_obj*>);
}

}  // namespace

pdf_processor* new_relay(fz_context* ctx, pdf_processor* inner, RelayState* state,
                         fz_matrix ctm) {
  if (state->text == nullptr && inner->op_Do_form != nullptr) {
    if (inner->op_Do_form != guarded_Do_form) drawn_Do_form = inner->op_Do_form;
    drawn_state = state;
    inner->op_Do_form = guarded_Do_form;
  }
  auto* r = static_cast<Relay*>(pdf_new_processor(ctx, sizeof(Relay)));
  r->inner = inner;
  r->state = state;
  FOLIUM_FORWARD(op_w);
  FOLIUM_FORWARD(op_j);
  FOLIUM_FORWARD(op_J);
  FOLIUM_FORWARD(op_M);
  FOLIUM_FORWARD(op_d);
  FOLIUM_FORWARD(op_ri);
  FOLIUM_FORWARD(op_i);
  FOLIUM_FORWARD(op_gs_begin);
  FOLIUM_FORWARD(op_gs_BM);
  FOLIUM_FORWARD(op_gs_ca);
  FOLIUM_FORWARD(op_gs_CA);
  FOLIUM_FORWARD(op_gs_SMask);
  FOLIUM_FORWARD(op_gs_end);
  FOLIUM_FORWARD(op_q);
  FOLIUM_FORWARD(op_Q);
  FOLIUM_FORWARD(op_cm);
  FOLIUM_FORWARD(op_m);
  FOLIUM_FORWARD(op_l);
  FOLIUM_FORWARD(op_c);
  FOLIUM_FORWARD(op_v);
  FOLIUM_FORWARD(op_y);
  FOLIUM_FORWARD(op_h);
  FOLIUM_FORWARD(op_re);
  FOLIUM_FORWARD(op_S);
  FOLIUM_FORWARD(op_s);
  FOLIUM_FORWARD(op_F);
  FOLIUM_FORWARD(op_f);
  FOLIUM_FORWARD(op_fstar);
  FOLIUM_FORWARD(op_B);
  FOLIUM_FORWARD(op_Bstar);
  FOLIUM_FORWARD(op_b);
  FOLIUM_FORWARD(op_bstar);
  FOLIUM_FORWARD(op_n);
  FOLIUM_FORWARD(op_W);
  FOLIUM_FORWARD(op_Wstar);
  FOLIUM_FORWARD(op_BT);
  FOLIUM_FORWARD(op_ET);
  FOLIUM_FORWARD(op_Tc);
  FOLIUM_FORWARD(op_Tw);
  FOLIUM_FORWARD(op_Tz);
  FOLIUM_FORWARD(op_TL);
  FOLIUM_FORWARD(op_Tf);
  FOLIUM_FORWARD(op_Tr);
  FOLIUM_FORWARD(op_Ts);
  FOLIUM_FORWARD(op_Td);
  FOLIUM_FORWARD(op_TD);
  FOLIUM_FORWARD(op_Tm);
  FOLIUM_FORWARD(op_Tstar);
  FOLIUM_FORWARD(op_TJ);
  FOLIUM_FORWARD(op_Tj);
  FOLIUM_FORWARD(op_squote);
  FOLIUM_FORWARD(op_dquote);
  FOLIUM_FORWARD(op_d0);
  FOLIUM_FORWARD(op_d1);
  FOLIUM_FORWARD(op_CS);
  FOLIUM_FORWARD(op_cs);
  FOLIUM_FORWARD(op_SC_pattern);
  FOLIUM_FORWARD(op_sc_pattern);
  FOLIUM_FORWARD(op_SC_shade);
  FOLIUM_FORWARD(op_sc_shade);
  FOLIUM_FORWARD(op_SC_color);
  FOLIUM_FORWARD(op_sc_color);
  FOLIUM_FORWARD(op_G);
  FOLIUM_FORWARD(op_g);
  FOLIUM_FORWARD(op_RG);
  FOLIUM_FORWARD(op_rg);
  FOLIUM_FORWARD(op_K);
  FOLIUM_FORWARD(op_k);
  FOLIUM_FORWARD(op_BI);
  FOLIUM_FORWARD(op_sh);
  FOLIUM_FORWARD(op_Do_image);
  FOLIUM_FORWARD(op_Do_form);
  FOLIUM_FORWARD(op_MP);
  FOLIUM_FORWARD(op_DP);
  FOLIUM_FORWARD(op_BMC);
  FOLIUM_FORWARD(op_BDC);
  FOLIUM_FORWARD(op_EMC);
  FOLIUM_FORWARD(op_BX);
  FOLIUM_FORWARD(op_EX);
  FOLIUM_FORWARD(op_gs_OP);
  FOLIUM_FORWARD(op_gs_op);
  FOLIUM_FORWARD(op_gs_OPM);
  FOLIUM_FORWARD(op_gs_UseBlackPtComp);
  r->super.op_END = relay_END;
  r->super.op_Do_image = relay_Do_image;
  r->super.op_BI = relay_BI;
  r->super.op_Do_form = raster_Do_form;
  if (state->text != nullptr) {
    r->super.op_BMC = relay_BMC;
    r->super.op_BDC = relay_BDC;
    r->super.op_EMC = relay_EMC;
    r->super.op_Do_form = relay_Do_form;
    r->super.op_q = relay_q;
    r->super.op_Q = relay_Q;
  }
  if (state->text != nullptr && state->shown_device != nullptr) start_showing(ctx, r, ctm);
  r->super.usage = "View";
  return &r->super;
}

}  // namespace folium_render::mupdf
