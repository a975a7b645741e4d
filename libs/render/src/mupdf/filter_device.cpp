// A device in front of the draw device: recolours solid paint for reading colours, leaves
// out images that would cover fewer than 16 device pixels, keeps an error of the draw device
// to the call that raised it and, while a recording plays back, stops the playback once the
// job is cancelled or past its deadline.

#include <atomic>
#include <chrono>
#include <cmath>

#include "mupdf/document.hpp"

namespace folium_render::mupdf {
namespace {

struct Filter {
  fz_device super;
  fz_device* target;
  bool recolor;
  reading::ReadingColors colors;
  bool skip_small;
  const raster::InterpreterSettings* settings;
  fz_cookie* cookie;
  bool* deadline_passed;
  unsigned calls;
  // Open pattern cells: what a pattern paints keeps its colours.
  int tiles;
  // While above zero, calls are left out: they lie inside a clip, mask, group or tile whose
  // beginning failed in the target; counts the open ones.
  int skip_depth;
  // Set once the target failed a call: part of the page is missing.
  bool* faulted;
};

// Checked on every call; the playback stops before its next command once the cookie is
// aborted, and the call at hand still goes through so clips and groups stay balanced.
Filter* self(fz_device* dev) {
  auto* f = reinterpret_cast<Filter*>(dev);
  if (f->settings == nullptr || f->cookie == nullptr || f->cookie->abort != 0) return f;
  const raster::InterpreterSettings& s = *f->settings;
  if (s.cancel && s.cancel->load(std::memory_order_relaxed)) {
    f->cookie->abort = 1;
  } else if (s.deadline && (f->calls++ & 63U) == 0 &&
             std::chrono::steady_clock::now() > *s.deadline) {
    f->cookie->abort = 1;
    if (f->deadline_passed != nullptr) *f->deadline_passed = true;
  }
  return f;
}

// The recoloured paint as device RGB in `out`; false keeps the paint's own colour.
bool recolor(fz_context* ctx, Filter* f, fz_colorspace* cs, const float* color,
             fz_color_params params, float out[3]) {
  if (!f->recolor || f->tiles > 0 || cs == nullptr || color == nullptr) return false;
  float rgb[3] = {0, 0, 0};
  fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, nullptr, params);
  reading::Rgb bytes{};
  for (int i = 0; i < 3; ++i) {
    float v = rgb[i] * 255.0F + 0.5F;
    v = v < 0.0F ? 0.0F : (v > 255.0F ? 255.0F : v);
    bytes[i] = static_cast<std::uint8_t>(v);
  }
  const reading::Rgb mixed = f->colors.recolor(bytes);
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(mixed[i]) / 255.0F;
  return true;
}

bool small_image(Filter* f, fz_matrix ctm) {
  if (!f->skip_small) return false;
  const fz_rect r = fz_transform_rect(fz_unit_rect, ctm);
  const double w = std::ceil(static_cast<double>(r.x1) - r.x0);
  const double h = std::ceil(static_cast<double>(r.y1) - r.y0);
  return w * h < 16.0;
}

// What a call does to the target's stack of clips, masks, groups and tiles.
enum class Step { Paint, Push, Pop, Other };

// True when the call is to be left out: it lies inside a push that failed.
bool skipped(Filter* f, Step step) {
  if (f->skip_depth == 0) return false;
  if (step == Step::Push) ++f->skip_depth;
  if (step == Step::Pop) --f->skip_depth;
  return true;
}

// After the target raised an error. The draw device undoes a push that fails (and a mask
// whose ending fails), so everything up to the matching pop is left out with it; a failed
// paint leaves out that paint alone.
void failed(Filter* f, Step step) {
  if (f->faulted != nullptr) *f->faulted = true;
  if (step == Step::Push) f->skip_depth = 1;
}

// Forwards one call to the target. The target's own error ends that call only: through the
// plain device calls it would disable the target and so blank the rest of the page.
template <typename Call>
void guarded(fz_context* ctx, Filter* f, Step step, Call&& call) {
  if (skipped(f, step)) return;
  fz_try(ctx) call();
  fz_catch(ctx) failed(f, step);
}

// A painting call drawn in the reading colours where they apply (`recolored`, and a colour
// they replace), else in its own; `draw` takes the colour space and the colour.
template <typename Draw>
void painted(fz_context* ctx, Filter* f, bool recolored, fz_colorspace* cs, const float* color,
             fz_color_params params, Draw&& draw) {
  guarded(ctx, f, Step::Paint, [&] {
    float rgb[3];
    if (recolored && recolor(ctx, f, cs, color, params, rgb)) {
      draw(fz_device_rgb(ctx), rgb);
    } else {
      draw(cs, color);
    }
  });
}

void fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
               fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->fill_path == nullptr) return;
  painted(ctx, f, f->colors.line_art, cs, color, params,
          [&](fz_colorspace* space, const float* drawn) {
            t->fill_path(ctx, t, path, even_odd, ctm, space, drawn, alpha, params);
          });
}

void stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                 const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                 const float* color, float alpha, fz_color_params params) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->stroke_path == nullptr) return;
  painted(ctx, f, f->colors.line_art, cs, color, params,
          [&](fz_colorspace* space, const float* drawn) {
            t->stroke_path(ctx, t, path, stroke, ctm, space, drawn, alpha, params);
          });
}

void clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd, fz_matrix ctm,
               fz_rect scissor) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->clip_path == nullptr) return;
  guarded(ctx, f, Step::Push, [&] { t->clip_path(ctx, t, path, even_odd, ctm, scissor); });
}

void clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                      const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->clip_stroke_path == nullptr) return;
  guarded(ctx, f, Step::Push, [&] { t->clip_stroke_path(ctx, t, path, stroke, ctm, scissor); });
}

void fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
               fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->fill_text == nullptr) return;
  painted(ctx, f, true, cs, color, params, [&](fz_colorspace* space, const float* drawn) {
    t->fill_text(ctx, t, text, ctm, space, drawn, alpha, params);
  });
}

void stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                 const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                 const float* color, float alpha, fz_color_params params) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->stroke_text == nullptr) return;
  painted(ctx, f, true, cs, color, params, [&](fz_colorspace* space, const float* drawn) {
    t->stroke_text(ctx, t, text, stroke, ctm, space, drawn, alpha, params);
  });
}

void clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
               fz_rect scissor) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->clip_text == nullptr) return;
  guarded(ctx, f, Step::Push, [&] { t->clip_text(ctx, t, text, ctm, scissor); });
}

void clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                      const fz_stroke_state* stroke, fz_matrix ctm, fz_rect scissor) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->clip_stroke_text == nullptr) return;
  guarded(ctx, f, Step::Push, [&] { t->clip_stroke_text(ctx, t, text, stroke, ctm, scissor); });
}

void ignore_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->ignore_text == nullptr) return;
  guarded(ctx, f, Step::Other, [&] { t->ignore_text(ctx, t, text, ctm); });
}

void fill_shade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float alpha,
                fz_color_params params) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->fill_shade == nullptr) return;
  guarded(ctx, f, Step::Paint, [&] { t->fill_shade(ctx, t, shade, ctm, alpha, params); });
}

void fill_image(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm, float alpha,
                fz_color_params params) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (small_image(f, ctm) || t->fill_image == nullptr) return;
  guarded(ctx, f, Step::Paint, [&] { t->fill_image(ctx, t, image, ctm, alpha, params); });
}

void fill_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                     fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (small_image(f, ctm) || t->fill_image_mask == nullptr) return;
  painted(ctx, f, f->colors.line_art, cs, color, params,
          [&](fz_colorspace* space, const float* drawn) {
            t->fill_image_mask(ctx, t, image, ctm, space, drawn, alpha, params);
          });
}

void clip_image_mask(fz_context* ctx, fz_device* dev, fz_image* image, fz_matrix ctm,
                     fz_rect scissor) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->clip_image_mask == nullptr) return;
  guarded(ctx, f, Step::Push, [&] { t->clip_image_mask(ctx, t, image, ctm, scissor); });
}

void pop_clip(fz_context* ctx, fz_device* dev) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->pop_clip == nullptr) return;
  guarded(ctx, f, Step::Pop, [&] { t->pop_clip(ctx, t); });
}

void begin_mask(fz_context* ctx, fz_device* dev, fz_rect area, int luminosity, fz_colorspace* cs,
                const float* bc, fz_color_params params) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->begin_mask == nullptr) return;
  guarded(ctx, f, Step::Push, [&] { t->begin_mask(ctx, t, area, luminosity, cs, bc, params); });
}

void end_mask(fz_context* ctx, fz_device* dev) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->end_mask == nullptr || f->skip_depth > 0) return;
  fz_try(ctx) t->end_mask(ctx, t);
  fz_catch(ctx) failed(f, Step::Push);
}

void begin_group(fz_context* ctx, fz_device* dev, fz_rect area, fz_colorspace* cs, int isolated,
                 int knockout, int blendmode, float alpha) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->begin_group == nullptr) return;
  guarded(ctx, f, Step::Push,
          [&] { t->begin_group(ctx, t, area, cs, isolated, knockout, blendmode, alpha); });
}

void end_group(fz_context* ctx, fz_device* dev) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->end_group == nullptr) return;
  guarded(ctx, f, Step::Pop, [&] { t->end_group(ctx, t); });
}

int begin_tile(fz_context* ctx, fz_device* dev, fz_rect area, fz_rect view, float xstep,
               float ystep, fz_matrix ctm, int id) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  ++f->tiles;
  if (t->begin_tile == nullptr || skipped(f, Step::Push)) return 0;
  int cached = 0;
  fz_var(cached);
  fz_try(ctx) cached = t->begin_tile(ctx, t, area, view, xstep, ystep, ctm, id);
  fz_catch(ctx) failed(f, Step::Push);
  return cached;
}

void end_tile(fz_context* ctx, fz_device* dev) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (f->tiles > 0) --f->tiles;
  if (t->end_tile == nullptr) return;
  guarded(ctx, f, Step::Pop, [&] { t->end_tile(ctx, t); });
}

void render_flags(fz_context* ctx, fz_device* dev, int set, int clear) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->render_flags == nullptr) return;
  guarded(ctx, f, Step::Other, [&] { t->render_flags(ctx, t, set, clear); });
}

void set_default_colorspaces(fz_context* ctx, fz_device* dev, fz_default_colorspaces* cs) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->set_default_colorspaces == nullptr) return;
  // Not left out while skipping: the spaces hold for what follows the skipped part too.
  fz_try(ctx) t->set_default_colorspaces(ctx, t, cs);
  fz_catch(ctx) failed(f, Step::Other);
}

void begin_layer(fz_context* ctx, fz_device* dev, const char* name) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->begin_layer == nullptr) return;
  guarded(ctx, f, Step::Other, [&] { t->begin_layer(ctx, t, name); });
}

void end_layer(fz_context* ctx, fz_device* dev) {
  Filter* f = self(dev);
  fz_device* t = f->target;
  if (t->end_layer == nullptr) return;
  guarded(ctx, f, Step::Other, [&] { t->end_layer(ctx, t); });
}

}  // namespace

fz_device* new_filter_device(fz_context* ctx, fz_device* target,
                             const std::optional<reading::ReadingColors>& colors,
                             bool skip_small_images, const raster::InterpreterSettings* settings,
                             fz_cookie* cookie, bool* deadline_passed, bool* faulted) {
  auto* f = static_cast<Filter*>(static_cast<void*>(fz_new_device_of_size(ctx, sizeof(Filter))));
  f->target = target;
  f->recolor = colors.has_value();
  f->colors = colors.value_or(reading::ReadingColors{});
  f->skip_small = skip_small_images;
  f->settings = settings;
  f->cookie = cookie;
  f->deadline_passed = deadline_passed;
  f->calls = 0;
  f->tiles = 0;
  f->skip_depth = 0;
  f->faulted = faulted;
  fz_device* d = &f->super;
  d->hints = target->hints;
  d->flags = target->flags;
  d->fill_path = fill_path;
  d->stroke_path = stroke_path;
  d->clip_path = clip_path;
  d->clip_stroke_path = clip_stroke_path;
  d->fill_text = fill_text;
  d->stroke_text = stroke_text;
  d->clip_text = clip_text;
  d->clip_stroke_text = clip_stroke_text;
  d->ignore_text = ignore_text;
  d->fill_shade = fill_shade;
  d->fill_image = fill_image;
  d->fill_image_mask = fill_image_mask;
  d->clip_image_mask = clip_image_mask;
  d->pop_clip = pop_clip;
  d->begin_mask = begin_mask;
  d->end_mask = end_mask;
  d->begin_group = begin_group;
  d->end_group = end_group;
  d->begin_tile = begin_tile;
  d->end_tile = end_tile;
  d->render_flags = render_flags;
  d->set_default_colorspaces = set_default_colorspaces;
  d->begin_layer = begin_layer;
  d->end_layer = end_layer;
  return d;
}

}  // namespace folium_render::mupdf
