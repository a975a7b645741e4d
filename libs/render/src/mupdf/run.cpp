// Running a page: its content through a relay in front of the content processor, then its
// annotations' normal appearances, all onto one device.

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>

#include "folium/render/text/device.hpp"
#include "mupdf/document.hpp"
#include "mupdf/relay.hpp"

namespace folium_render::mupdf {
namespace {

void send_truncated(const raster::InterpreterSettings& settings) noexcept {
  try {
    settings.warning_sink(raster::InterpreterWarning::ContentTruncated);
  } catch (...) {
  }
}

void warn_truncated(const raster::InterpreterSettings& settings, RelayState& state,
                    std::size_t* held = nullptr) noexcept {
  if (!state.truncated || !settings.warning_sink) return;
  // A run whose text the relay shows may yet be abandoned: its warnings wait for its end.
  if (held != nullptr) {
    ++*held;
    return;
  }
  send_truncated(settings);
}

// The colour spaces that stand for the device spaces on this page, set up as the rasteriser
// does for its own page runs: the document's output intent and the page resources'
// /DefaultGray, /DefaultRGB and /DefaultCMYK. A form XObject with colour-space resources of its
// own derives its defaults from these; without them it hands the device defaults with no RGB
// space, and the draw device refuses every paint from there to the end of the page. Null when
// not even the plain device spaces could be set up.
fz_default_colorspaces* page_colorspaces(fz_context* ctx, pdf_document* doc, pdf_obj* resources) {
  fz_default_colorspaces* base = nullptr;
  fz_default_colorspaces* out = nullptr;
  fz_var(base);
  fz_var(out);
  fz_try(ctx) base = fz_new_default_colorspaces(ctx);
  fz_catch(ctx) return nullptr;
  // A damaged output intent or default space leaves the device spaces as they are.
  fz_try(ctx) {
    fz_colorspace* intent = pdf_document_output_intent(ctx, doc);
    if (intent != nullptr) fz_set_default_output_intent(ctx, base, intent);
  }
  fz_catch(ctx) {}
  fz_try(ctx) out = pdf_update_default_colorspaces(ctx, base, resources);
  fz_catch(ctx) out = nullptr;
  if (out == nullptr) return base;
  fz_drop_default_colorspaces(ctx, base);
  return out;
}

// Runs `contents` with `resources`, or (when `form` is set) the form XObject `form`, under `ctm`.
// Content the interpreter had to leave out because it was damaged counts as truncated.
void run_stream(fz_context* ctx, pdf_document* doc, fz_device* dev, fz_matrix ctm,
                pdf_obj* resources, pdf_obj* contents, pdf_obj* form,
                fz_default_colorspaces* colorspaces, RelayState& state, bool dropped = false) {
  fz_cookie cookie{};
  state.restart(&cookie);
  state.truncated = dropped;
  if (state.stopped) return;
  pdf_processor* inner = nullptr;
  pdf_processor* relay = nullptr;
  bool damaged = false;
  fz_var(inner);
  fz_var(relay);
  fz_var(damaged);
  fz_try(ctx) {
    if (colorspaces != nullptr) fz_set_default_colorspaces(ctx, dev, colorspaces);
    inner = pdf_new_run_processor(ctx, dev, ctm, "View", nullptr, colorspaces, &cookie);
    relay = new_relay(ctx, inner, &state, ctm);
    if (form != nullptr) {
      relay->op_Do_form(ctx, relay, "FLAnnot", form, resources);
    } else {
      pdf_process_contents(ctx, relay, doc, resources, contents, &cookie);
    }
    pdf_close_processor(ctx, relay);
    pdf_close_processor(ctx, inner);
  }
  fz_always(ctx) {
    pdf_drop_processor(ctx, relay);
    pdf_drop_processor(ctx, inner);
  }
  fz_catch(ctx) {
    // Damaged content: what was drawn before the damage stays.
    damaged = true;
  }
  // A stop of our own (cancel, deadline, operator budget) is reported by its own flag.
  if ((damaged || cookie.errors > 0) && !state.cancelled && !state.deadline_passed && !state.redo &&
      !state.fault && !state.shown_abandoned) {
    state.truncated = true;
  }
}

bool finite_rect(fz_rect r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// Placement of an appearance form: its box through its matrix, fitted into the annotation's
// rectangle.
bool appearance_matrix(fz_context* ctx, pdf_obj* annot, pdf_obj* ap, fz_matrix* out) {
  const fz_rect rect = pdf_dict_get_rect(ctx, annot, PDF_NAME(Rect));
  const fz_rect box = fz_transform_rect(pdf_xobject_bbox(ctx, ap), pdf_xobject_matrix(ctx, ap));
  if (!finite_rect(box) || !finite_rect(rect) || !(box.x1 > box.x0) || !(box.y1 > box.y0)) {
    return false;
  }
  const float sx = (rect.x1 - rect.x0) / (box.x1 - box.x0);
  const float sy = (rect.y1 - rect.y0) / (box.y1 - box.y0);
  fz_matrix m = fz_translate(-box.x0, -box.y0);
  m = fz_concat(m, fz_scale(sx, sy));
  *out = fz_concat(m, fz_translate(rect.x0, rect.y0));
  return true;
}

void fill_highlight(fz_context* ctx, fz_device* dev, pdf_obj* annot, fz_matrix ctm) {
  pdf_obj* quads = pdf_dict_get(ctx, annot, PDF_NAME(QuadPoints));
  pdf_obj* c = pdf_dict_get(ctx, annot, PDF_NAME(C));
  const int n = pdf_array_len(ctx, c);
  fz_colorspace* cs = n == 1   ? fz_device_gray(ctx)
                      : n == 3 ? fz_device_rgb(ctx)
                      : n == 4 ? fz_device_cmyk(ctx)
                               : nullptr;
  const int count = pdf_array_len(ctx, quads) / 8;
  if (cs == nullptr || count == 0) return;
  float color[4] = {0, 0, 0, 0};
  for (int i = 0; i < n; ++i) color[i] = pdf_array_get_real(ctx, c, i);
  fz_path* path = nullptr;
  fz_var(path);
  fz_try(ctx) {
    path = fz_new_path(ctx);
    for (int q = 0; q < count; ++q) {
      float v[8];
      for (int i = 0; i < 8; ++i) v[i] = pdf_array_get_real(ctx, quads, q * 8 + i);
      fz_moveto(ctx, path, v[0], v[1]);
      fz_lineto(ctx, path, v[2], v[3]);
      fz_lineto(ctx, path, v[6], v[7]);
      fz_lineto(ctx, path, v[4], v[5]);
      fz_closepath(ctx, path);
    }
    const fz_rect area = fz_bound_path(ctx, path, nullptr, ctm);
    fz_begin_group(ctx, dev, area, nullptr, 0, 0, FZ_BLEND_MULTIPLY, 1.0F);
    fz_fill_path(ctx, dev, path, 0, ctm, cs, color, 1.0F, fz_default_color_params);
    fz_end_group(ctx, dev);
  }
  fz_always(ctx) fz_drop_path(ctx, path);
  fz_catch(ctx) {}
}

void run_annotations(fz_context* ctx, pdf_document* doc, pdf_obj* page, pdf_obj* resources,
                     fz_default_colorspaces* colorspaces, fz_matrix ctm, const RunControl& control,
                     RelayState& state, std::size_t* held) {
  const raster::InterpreterSettings& settings = *control.settings;
  pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
  const int count = pdf_array_len(ctx, annots);
  for (int i = 0; i < count && !state.cancelled && !state.deadline_passed && !state.redo &&
                  !state.fault && !state.shown_abandoned;
       ++i) {
    pdf_obj* annot = nullptr;
    pdf_obj* ap = nullptr;
    bool highlight = false;
    fz_matrix placement = fz_identity;
    bool placed = false;
    fz_try(ctx) {
      annot = pdf_array_get(ctx, annots, i);
      if (pdf_is_dict(ctx, annot)) {
        const int flags = pdf_dict_get_int(ctx, annot, PDF_NAME(F));
        pdf_obj* subtype = pdf_dict_get(ctx, annot, PDF_NAME(Subtype));
        // An annotation in a hidden layer is hidden with it.
        pdf_obj* layer = pdf_dict_get(ctx, annot, PDF_NAME(OC));
        const bool kept =
            (flags & (2 | 32)) == 0 &&
            (!settings.hide_comments || pdf_name_eq(ctx, subtype, PDF_NAME(Widget)) ||
             pdf_name_eq(ctx, subtype, PDF_NAME(Link))) &&
            (layer == nullptr || pdf_is_ocg_hidden(ctx, doc, nullptr, "View", layer) == 0);
        if (kept) {
          ap = pdf_dict_getl(ctx, annot, PDF_NAME(AP), PDF_NAME(N), nullptr);
          if (pdf_is_dict(ctx, ap) && !pdf_is_stream(ctx, ap)) {
            ap = pdf_dict_get(ctx, ap, pdf_dict_get(ctx, annot, PDF_NAME(AS)));
          }
          if (pdf_is_stream(ctx, ap)) {
            placed = appearance_matrix(ctx, annot, ap, &placement);
          } else {
            ap = nullptr;
            highlight = pdf_name_eq(ctx, subtype, PDF_NAME(Highlight));
          }
        }
      }
    }
    fz_catch(ctx) {
      ap = nullptr;
      highlight = false;
    }
    if (ap != nullptr && placed) {
      run_stream(ctx, doc, control.device, fz_concat(placement, ctm), resources, nullptr, ap,
                 colorspaces, state);
      warn_truncated(settings, state, held);
    } else if (highlight && control.text == nullptr) {
      fill_highlight(ctx, control.device, annot, ctm);
    }
  }
}

}  // namespace

RunOutcome run_page(raster::DocumentHandle& document, std::size_t page, fz_matrix ctm,
                    const RunControl& control) {
  fz_context* ctx = document.ctx;
  RelayState state;
  state.settings = control.settings;
  state.text = control.text;
  state.doc = document.doc;
  state.faulty_forms = control.faulty_forms;
  state.redo_budget = control.redo_budget;
  if (control.show_text && control.text != nullptr) state.shown_device = control.device;
  std::size_t held_warnings = 0;
  std::size_t* held = state.shown_device != nullptr ? &held_warnings : nullptr;
  set_thread_settings(control.settings);
  // Setting the layer states loads objects, which may repair the file and so replace the
  // page dictionary the caller found: the caller's is only taken when the states stay.
  bool layers_kept = document.layers_set && document.layers_applied == control.settings->layers;
  apply_layers(document, control.settings->layers);
  pdf_obj* page_obj = nullptr;
  pdf_obj* resources = nullptr;
  pdf_obj* contents = nullptr;
  // Read in the guarded block, or set inside it and read after it, so kept out of registers
  // the jump back would restore.
  fz_var(layers_kept);
  fz_var(page_obj);
  fz_var(resources);
  fz_var(contents);
  fz_try(ctx) {
    page_obj = layers_kept && control.page_object != nullptr
                   ? control.page_object
                   : pdf_lookup_page_obj(ctx, document.doc, static_cast<int>(page));
    resources = pdf_dict_get_inheritable(ctx, page_obj, PDF_NAME(Resources));
    contents = pdf_dict_get(ctx, page_obj, PDF_NAME(Contents));
  }
  fz_catch(ctx) page_obj = nullptr;
  // Content streams encoded with an image codec are left unread.
  pdf_obj* kept = nullptr;
  bool dropped = false;
  fz_var(kept);
  fz_var(dropped);
  fz_try(ctx) {
    if (pdf_is_array(ctx, contents)) {
      const int n = pdf_array_len(ctx, contents);
      kept = pdf_new_array(ctx, document.doc, n);
      for (int i = 0; i < n; ++i) {
        pdf_obj* part = pdf_array_get(ctx, contents, i);
        if (image_coded(ctx, part)) {
          dropped = true;
        } else {
          pdf_array_push(ctx, kept, part);
        }
      }
      contents = kept;
    } else if (image_coded(ctx, contents)) {
      dropped = true;
      contents = nullptr;
    }
  }
  fz_catch(ctx) contents = nullptr;
  if (page_obj != nullptr) {
    fz_default_colorspaces* colorspaces = page_colorspaces(ctx, document.doc, resources);
    run_stream(ctx, document.doc, control.device, ctm, resources, contents, nullptr, colorspaces,
               state, dropped);
    warn_truncated(*control.settings, state, held);
    if (control.settings->draw_annotations) {
      run_annotations(ctx, document.doc, page_obj, resources, colorspaces, ctm, control, state,
                      held);
    }
    fz_drop_default_colorspaces(ctx, colorspaces);
  }
  pdf_drop_obj(ctx, kept);
  set_thread_settings(nullptr);
  if (!state.shown_abandoned && control.settings->warning_sink) {
    for (std::size_t i = 0; i < held_warnings; ++i) send_truncated(*control.settings);
  }
  RunOutcome out;
  out.shown_abandoned = state.shown_abandoned;
  out.deadline_passed = state.deadline_passed;
  out.fault = std::move(state.fault);
  out.redo = state.redo;
  return out;
}

namespace {

// A display list and the device recording into it, made in a guarded block of their own so
// that the recording loop keeps none of its values across the rasteriser's jumps. `ready` is
// false when either could not be made; what was made is still to be dropped.
struct Recorder {
  fz_display_list* list = nullptr;
  fz_device* dev = nullptr;
  bool ready = false;
};

Recorder new_recorder(fz_context* ctx) {
  Recorder made;
  fz_var(made);
  fz_try(ctx) {
    made.list = fz_new_display_list(ctx, fz_infinite_rect);
    made.dev = fz_new_list_device(ctx, made.list);
    made.ready = true;
  }
  fz_catch(ctx) made.ready = false;
  return made;
}

// Closes and drops the recording device; false when closing it failed.
bool close_recorder(fz_context* ctx, fz_device* dev) {
  bool closed = true;
  fz_var(closed);
  fz_try(ctx) {
    if (dev != nullptr) fz_close_device(ctx, dev);
  }
  fz_always(ctx) fz_drop_device(ctx, dev);
  fz_catch(ctx) closed = false;
  return closed;
}

// Records page `page` under `ctm` into a display list, as the draw device would receive it.
// A form that fails while being recorded leaves the recording in an unknown state, so the
// page is recorded again without it, up to `max_faulty_forms` forms. Null when the list could
// not be made. Call with the document's lock held.
fz_display_list* record_page(raster::DocumentHandle& document, std::size_t page, fz_matrix ctm,
                             const raster::InterpreterSettings& settings, RunOutcome& out) {
  constexpr std::size_t max_faulty_forms = 8;
  fz_context* ctx = document.ctx;
  std::vector<const pdf_obj*> faulty;
  for (;;) {
    const Recorder recorder = new_recorder(ctx);
    if (recorder.ready) {
      RunControl control;
      control.settings = &settings;
      control.device = recorder.dev;
      control.faulty_forms = &faulty;
      control.redo_budget = max_faulty_forms - faulty.size();
      out = run_page(document, page, ctm, control);
    }
    const bool closed = close_recorder(ctx, recorder.dev);
    if (!recorder.ready || !closed) {
      fz_drop_display_list(ctx, recorder.list);
      return nullptr;
    }
    if (!out.redo) return recorder.list;
    fz_drop_display_list(ctx, recorder.list);
  }
}

// Context messages stay silent on the clone too; the font hooks are shared with the original.
fz_context* clone_context(fz_context* ctx) {
  fz_context* clone = fz_clone_context(ctx);
  if (clone != nullptr) {
    fz_set_warning_callback(
        clone, [](void*, const char*) {}, nullptr);
    fz_set_error_callback(
        clone, [](void*, const char*) {}, nullptr);
  }
  return clone;
}

// Rasterises `list` into `buffer` on `ctx`, a context of its own, touching no document.
void play_list(fz_context* ctx, fz_display_list* list, const raster::InterpreterSettings& settings,
               const DrawParams& params, unsigned char* buffer, RunOutcome& out) {
  fz_cookie cookie{};
  bool deadline_passed = false;
  bool faulted = false;
  fz_pixmap* pix = nullptr;
  fz_device* draw = nullptr;
  fz_device* filter = nullptr;
  fz_var(pix);
  fz_var(draw);
  fz_var(filter);
  fz_try(ctx) {
    const fz_irect area = fz_make_irect(0, 0, static_cast<int>(params.plan.width),
                                        static_cast<int>(params.plan.height));
    pix = fz_new_pixmap_with_bbox_and_data(ctx, fz_device_rgb(ctx), area, nullptr, 1, buffer);
    draw = fz_new_draw_device(ctx, fz_identity, pix);
    // Always in front: besides recolouring it stops the playback on cancel or deadline,
    // and keeps a drawing error to the part of the page that raised it.
    filter = new_filter_device(ctx, draw, params.colors, settings.per_request_switch, &settings,
                               &cookie, &deadline_passed, &faulted);
    fz_run_display_list(ctx, list, filter, fz_identity, fz_rect_from_irect(area), &cookie);
    fz_close_device(ctx, filter);
    fz_close_device(ctx, draw);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, filter);
    fz_drop_device(ctx, draw);
    fz_drop_pixmap(ctx, pix);
  }
  fz_catch(ctx) {
    // What was drawn before the failure stays; the rest of the page is missing.
    faulted = true;
  }
  if (deadline_passed) out.deadline_passed = true;
  const bool stopped =
      deadline_passed || (settings.cancel && settings.cancel->load(std::memory_order_relaxed));
  if ((faulted || cookie.errors > 0) && !stopped && settings.warning_sink) {
    try {
      settings.warning_sink(raster::InterpreterWarning::ContentTruncated);
    } catch (...) {
    }
  }
}

}  // namespace

RunOutcome draw_page(raster::ParsedDocument& document, raster::RenderCache* cache, std::size_t page,
                     const PageGeometry& geometry, const raster::InterpreterSettings& settings,
                     const DrawParams& params, unsigned char* buffer) {
  // The page's box in the background colour; pixels beyond it stay transparent.
  const raster::PageSize size =
      raster::page_size(geometry.media, geometry.crop, geometry.user_unit, geometry.quarter_turns);
  const double px1 = static_cast<double>(size.width) * params.plan.scale - params.plan.offset_x;
  const double py1 = static_cast<double>(size.height) * params.plan.scale - params.plan.offset_y;
  const auto clampi = [](double v, std::uint32_t hi) -> std::uint32_t {
    if (!(v > 0)) return 0;
    return v >= hi ? hi : static_cast<std::uint32_t>(v);
  };
  const std::uint32_t x0 = clampi(std::floor(-params.plan.offset_x), params.plan.width);
  const std::uint32_t y0 = clampi(std::floor(-params.plan.offset_y), params.plan.height);
  const std::uint32_t x1 = clampi(std::ceil(px1), params.plan.width);
  const std::uint32_t y1 = clampi(std::ceil(py1), params.plan.height);
  unsigned char bg[4];
  for (int i = 0; i < 4; ++i) {
    bg[i] = static_cast<unsigned char>(
        std::lround(std::fmin(std::fmax(params.background[i], 0.0F), 1.0F) * 255.0F));
  }
  // The buffer comes unwritten: every pixel is written here once, the page's box in the
  // background and the rest transparent black. A run of bytes when the four channels agree
  // (opaque white, the usual case), a run of 32-bit pixels (see Pixels) otherwise; a whole
  // page is one run.
  const bool one_byte = bg[0] == bg[1] && bg[1] == bg[2] && bg[2] == bg[3];
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, bg, sizeof pixel);
  const auto fill = [&](std::size_t from, std::size_t count) {
    if (one_byte) {
      std::memset(buffer + from * 4, bg[0], count * 4);
    } else {
      std::fill_n(reinterpret_cast<std::uint32_t*>(buffer) + from, count, pixel);
    }
  };
  const std::size_t width = params.plan.width;
  const std::size_t total = width * params.plan.height;
  if (x0 >= x1 || y0 >= y1) {
    std::memset(buffer, 0, total * 4);
  } else if (x0 == 0 && x1 == width) {
    std::memset(buffer, 0, static_cast<std::size_t>(y0) * width * 4);
    fill(y0 * width, static_cast<std::size_t>(y1 - y0) * width);
    std::memset(buffer + y1 * width * 4, 0, (total - y1 * width) * 4);
  } else {
    for (std::size_t y = 0; y < params.plan.height; ++y) {
      unsigned char* row = buffer + y * width * 4;
      if (y < y0 || y >= y1) {
        std::memset(row, 0, width * 4);
        continue;
      }
      std::memset(row, 0, static_cast<std::size_t>(x0) * 4);
      fill(y * width + x0, x1 - x0);
      std::memset(row + static_cast<std::size_t>(x1) * 4, 0, (width - x1) * 4);
    }
  }

  fz_matrix ctm = page_transform(geometry);
  ctm = fz_concat(ctm, fz_scale(params.plan.scale, params.plan.scale));
  ctm = fz_concat(ctm, fz_translate(-params.plan.offset_x, -params.plan.offset_y));

  // MuPDF allows one thread at a time in a document: the page is recorded under the lock,
  // and the recording, which refers to no document, is rasterised on a clone of the context
  // while other jobs record theirs. A worker that finds the lock taken draws on a reader of
  // its own instead, and keeps doing so: recording then waits for nobody, and its drawing
  // meets no other worker on the rasteriser's locks.
  RunOutcome out;
  std::unique_lock lock(document.mutex, std::defer_lock);
  raster::DocumentHandle& handle = raster::job_handle(document, cache, lock);
  if (&handle != &document) {
    // A reader of this worker's alone: the page is drawn straight from the recording.
    raster::DocumentHandle* reader = &handle;
    fz_display_list* list = record_page(*reader, page, ctm, settings, out);
    const bool cancelled = settings.cancel && settings.cancel->load(std::memory_order_relaxed);
    if (list != nullptr && !out.fault && !out.deadline_passed && !cancelled) {
      play_list(reader->ctx, list, settings, params, buffer, out);
    }
    fz_drop_display_list(reader->ctx, list);
    return out;
  }
  fz_display_list* list = nullptr;
  fz_context* clone = nullptr;
  list = record_page(document, page, ctm, settings, out);
  if (list != nullptr) clone = clone_context(document.ctx);
  if (list != nullptr && clone == nullptr) {
    fz_drop_display_list(document.ctx, list);
    list = nullptr;
  }
  lock.unlock();
  if (list == nullptr || out.fault || out.deadline_passed ||
      (settings.cancel && settings.cancel->load(std::memory_order_relaxed))) {
    if (list != nullptr) fz_drop_display_list(clone, list);
    if (clone != nullptr) fz_drop_context(clone);
    return out;
  }
  play_list(clone, list, settings, params, buffer, out);
  fz_drop_display_list(clone, list);
  fz_drop_context(clone);
  return out;
}

}  // namespace folium_render::mupdf
