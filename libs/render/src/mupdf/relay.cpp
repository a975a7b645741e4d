#include "mupdf/relay.hpp"

#include <chrono>
#include <exception>
#include <string_view>

#include "folium/render/raster/job.hpp"
#include "folium/render/text/device.hpp"

namespace folium_render::mupdf {
namespace {

struct Relay {
  pdf_processor super;
  pdf_processor* inner;
  RelayState* state;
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
  if (r->state->form_depth == 0 && r->inner->op_END != nullptr) r->inner->op_END(ctx, r->inner);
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
  inner->op_q(ctx, inner);
  inner->op_cm(ctx, inner, m.a, m.b, m.c, m.d, m.e, m.f);
  s.form_stack[s.form_depth] = num;
  ++s.form_depth;
  const int q_depth = s.q_depth;
  fz_try(ctx) pdf_process_contents(ctx, proc, s.doc, resources, form, s.cookie);
  fz_always(ctx) {
    for (; s.q_depth > q_depth; --s.q_depth) inner->op_Q(ctx, inner);
    --s.form_depth;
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
  r->inner->op_q(ctx, r->inner);
  ++r->state->q_depth;
}

void relay_Q(fz_context* ctx, pdf_processor* proc) {
  auto* r = reinterpret_cast<Relay*>(proc);
  if (!gate(r)) return;
  if (r->inner->op_Q == nullptr) return;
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
  stopped = cancelled || deadline_passed || redo || fault.has_value();
  if (stopped && cookie != nullptr) cookie->abort = 1;
}

pdf_processor* new_relay(fz_context* ctx, pdf_processor* inner, RelayState* state) {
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
  r->super.usage = "View";
  return &r->super;
}

}  // namespace folium_render::mupdf
