// The document area of the active tab: fit zoom, gesture zoom, placement and scroll
// offsets, the wheel, the page scroll area with the pages painted on it, and the render
// requests of the frame.

#include "folium/ui/canvas/document_area.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "folium/engine/document.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/canvas/autoscroll.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "folium/ui/canvas/render.hpp"
#include "folium/ui/canvas/tiles.hpp"
#include "folium/ui/canvas/wheel.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "loom/ui/gui/shadow.hpp"

namespace folium_ui::canvas {

namespace {

using loom_ui::gui::Modifier;

constexpr float kNearBand = 400;         // pages this far outside the view are painted
constexpr double kStillRendering = 6.0;  // seconds before the longer placeholder text
constexpr double kWheelHold = 0.25;
constexpr float kShadowDrop = 3;  // the page shadow sits this far below the page
constexpr float kShadowBlur = 14;
constexpr float kOutline = 0.5f;  // the outline's width, all of it outside the page

unsigned bit(Modifier m) { return static_cast<unsigned>(m); }

float snap(float v, float ppp) {
  const float scaled = v * ppp;
  return std::round(scaled) / ppp;  // std::round rounds halves away from zero
}

std::string scroll_value(Vec2 scroll, const Placement& placement) {
  const auto num = [](float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return std::string(buf);
  };
  return num(scroll.x) + " " + num(scroll.y) + " " + num(placement.cw) + " " + num(placement.ch);
}

Rect grow(Rect r, float by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

}  // namespace

// ---- Wheel and gesture zoom ----

WheelOutcome plain_wheel(const std::vector<WheelEvent>& events, double now, double& hold_until,
                         bool paging) {
  WheelOutcome out;
  bool coarse = false;
  for (const auto& e : events) {
    if (e.mods & (bit(Modifier::Control) | bit(Modifier::Super))) continue;
    if (e.unit != WheelEvent::Unit::Point) {
      coarse = true;
      continue;
    }
    if (e.mods & bit(Modifier::Shift)) {
      out.sum.x += e.delta.x + e.delta.y;
    } else {
      out.sum.x += e.delta.x;
      out.sum.y += e.delta.y;
    }
  }
  if (coarse)
    hold_until = 0;
  else if (out.sum.x != 0 || out.sum.y != 0)
    hold_until = now + kWheelHold;
  if (paging) out.sum.y = 0;
  out.toolkit_held = hold_until > now;
  if (!out.toolkit_held) out.sum = {};
  return out;
}

float zoom_delta(const std::vector<WheelEvent>& events) {
  float lines = 0;
  for (const auto& e : events) {
    if (!(e.mods & bit(Modifier::Control))) continue;
    const float dy = e.unit == WheelEvent::Unit::Point ? e.delta.y / 50.0f : e.delta.y;
    lines += dy;
  }
  if (lines == 0) return 1.0f;
  return std::pow(1.1f, lines);
}

bool gesture_zoom(DocView& view, float factor, const ZoomGate& gate) {
  if (gate.dialog_open || gate.close_pending || gate.palette_open) return false;
  if (!gate.region_enabled || !gate.window_focused) return false;
  if (!std::isnormal(factor) || factor <= 0 || factor == 1.0f) return false;
  if (gate.pointer_known && !gate.area.contains(gate.pointer)) return false;
  const float before = view.zoom;
  const bool had_fit = view.fit.has_value();
  if (gate.pointer_known)
    view.zoom_at(factor * view.zoom, gate.pointer.x, gate.pointer.y);
  else
    view.set_zoom(factor * view.zoom);
  return view.zoom != before || had_fit != view.fit.has_value();
}

// ---- Fit and scroll requests ----

void apply_fit(DocView& view, const LayoutInput& in) {
  if (!view.fit || in.pages->empty()) return;
  const float old = view.zoom;
  view.zoom = fit_zoom(in, *view.fit);
  if (!view.scrolled_once || view.zoom_anchor || view.scroll_to || view.scroll_target) return;
  if (std::fabs(view.zoom - old) <= 0.0001f) return;
  const float t = view.viewport.y0;
  std::uint64_t page = view.page;
  float fy = 0;
  float offset = 28;
  const std::pair<std::uint64_t, Rect>* spans = nullptr;
  const std::pair<std::uint64_t, Rect>* below = nullptr;
  for (const auto& e : view.page_rects) {
    if (spans == nullptr && e.second.y0 <= t && t < e.second.y1) spans = &e;
    if (below == nullptr && e.second.y0 >= t) below = &e;
  }
  if (spans != nullptr) {
    page = spans->first;
    const float h = spans->second.height();
    fy = h > 0 ? std::clamp((t - spans->second.y0) / h, 0.0f, 1.0f) : 0.0f;
    offset = 0;
  } else if (below != nullptr) {
    page = below->first;
    offset = std::max(0.0f, below->second.y0 - t);
  } else if (!view.page_rects.empty()) {
    page = view.page_rects.back().first;
    fy = 1;
    offset = std::max(0.0f, view.page_rects.back().second.y1 - t);
  }
  view.zoom_anchor = ZoomAnchor{page, {0.5f, fy}, {in.aw / 2, offset}};
}

ScrollOffsets take_scroll_requests(DocView& view, const Placement& placement) {
  ScrollOffsets out;
  const std::size_t n = placement.rects.size();
  if (!view.scrolled_once) {
    out.x = 0;
    out.y = 0;
  }
  if (view.scroll_target && !view.scroll_to) view.scroll_to = ScrollTo{*view.scroll_target, 0};
  view.scroll_target.reset();
  if (n == 0) return out;
  if (view.zoom_anchor) {
    const ZoomAnchor a = *view.zoom_anchor;
    view.zoom_anchor.reset();
    const Rect& r = placement.rects[std::min<std::uint64_t>(a.page, n - 1)];
    out.x = std::max(0.0f, r.x0 + a.frac.x * r.width() - a.screen.x);
    out.y = std::max(0.0f, r.y0 - placement.top + a.frac.y * r.height() - a.screen.y);
  } else if (view.scroll_to) {
    const ScrollTo s = *view.scroll_to;
    view.scroll_to.reset();
    const Rect& r = placement.rects[std::min<std::uint64_t>(s.page, n - 1)];
    out.y = std::max(0.0f, r.y0 - placement.top + s.frac * r.height() - 14);
  }
  // A followed destination brings its point to its place on screen, axis by axis.
  if (view.dest_target) {
    const DestTarget d = *view.dest_target;
    view.dest_target.reset();
    const Rect& r = placement.rects[std::min<std::uint64_t>(d.page, n - 1)];
    if (d.x) out.x = std::max(0.0f, r.x0 + *d.x * r.width() - d.screen.x);
    if (d.y) out.y = std::max(0.0f, r.y0 - placement.top + *d.y * r.height() - d.screen.y);
  }
  return out;
}

// ---- The page surface ----

bool page_too_big(float longest, float scale, std::uint32_t max_side) {
  return longest * scale > std::min(static_cast<float>(max_side), 4096.0f);
}

Rect exact_image_rect(Vec2 top_left, int width, int height, float pixels_per_point,
                      std::uint16_t rotation) {
  float tw = static_cast<float>(width) / pixels_per_point;
  float th = static_cast<float>(height) / pixels_per_point;
  if (rotation == 90 || rotation == 270) std::swap(tw, th);
  return {top_left.x, top_left.y, top_left.x + tw, top_left.y + th};
}

std::string_view placeholder_text(double waited) {
  return waited > kStillRendering ? i18n::en("Still rendering — this page is unusually complex…")
                                  : i18n::en("Rendering…");
}

// The tiles of a too-big on-screen page: leftovers of other scales first, farthest scale
// first, then the wanted tiles of this scale nearest the middle first.
namespace {
void paint_tiles(loom_ui::gui::Painter& painter, loom_ui::gui::Context& ctx, const SurfaceInput& in,
                 DocView& view, std::size_t p, const PageXform& xf, float w, float h,
                 std::vector<RasterWant>& wants) {
  const float s = in.raster_scale;
  const float ppp = in.pixels_per_point > 0 ? in.pixels_per_point : 1;
  const auto [pw, ph] = pixel_size(w, h, s);
  const std::uint32_t side = tile_side(s, pw, ph, in.max_texture_side);
  const auto blend = ctx.textures().premultiplied_blend();
  if (blend != nullptr) painter.callback(blend);
  for (const Leftover& l : leftover_tiles(view.tiles, p, in.scale_key, s)) {
    const auto [ws, hs] = pixel_size(w, h, l.scale);
    const float fw = static_cast<float>(ws), fh = static_cast<float>(hs);
    xf.paint_image(painter, l.texture->texture,
                   {static_cast<float>(l.x) / fw, static_cast<float>(l.y) / fh,
                    static_cast<float>(l.x + static_cast<std::uint32_t>(l.texture->width)) / fw,
                    static_cast<float>(l.y + static_cast<std::uint32_t>(l.texture->height)) / fh});
  }
  PageXform exact = xf;
  exact.rect = exact_image_rect({xf.rect.x0, xf.rect.y0}, static_cast<int>(pw),
                                static_cast<int>(ph), ppp, xf.rotation);
  const PixelRange range = visible_pixels(xf, in.visible, pw, ph);
  const float fw = static_cast<float>(pw), fh = static_cast<float>(ph);
  for (const auto& t : wanted_tiles(range, side, pw, ph)) {
    wants.push_back({p, in.scale_key, s, t});
    auto held = view.tiles.find(TileKey{p, in.scale_key, t.x, t.y});
    if (held == view.tiles.end()) continue;
    exact.paint_image(
        painter, held->second.texture,
        {static_cast<float>(t.x) / fw, static_cast<float>(t.y) / fh,
         static_cast<float>(t.x + t.width) / fw, static_cast<float>(t.y + t.height) / fh});
  }
  if (blend != nullptr) painter.reset_render_state();
}
}  // namespace

theme::Color outline_colour(theme::Color border) {
  const auto scale = [](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::lround(static_cast<float>(v) * 0.8f));
  };
  return {scale(border.r), scale(border.g), scale(border.b), scale(border.a)};
}

namespace {

// What the choice of the current page needs of a painted page.
struct SeenPage {
  std::size_t page;
  float visible_height;
  float height;
};

// One page placed at `r`: its shadow and sheet, its picture (or its error or placeholder)
// with the tiles of a too-big page, then its outline and its tools.
void paint_page(loom_ui::gui::Ui& ui, loom_ui::gui::Painter& painter, const SurfaceInput& in,
                DocView& view, SurfaceOutput& out, std::size_t p, Rect r, const PageXform& xf,
                bool on_screen, theme::Color outline) {
  auto& ctx = ui.ctx();
  const auto& info = (*in.pages)[p];
  const float ppp = in.pixels_per_point > 0 ? in.pixels_per_point : 1;
  const float m = static_cast<float>(in.max_texture_side);
  const loom_ui::gui::Response& response = out.response;
  loom_ui::gui::paint_shadow(ctx, painter, {r.x0, r.y0 + kShadowDrop, r.x1, r.y1 + kShadowDrop},
                             in.shadow, kShadowBlur);
  painter.rect_filled(r, {255, 255, 255, 255});
  const PageTurn turn{p, xf, &response, on_screen};
  // The outline, 0.5 points outside the page, then the page's tools.
  const auto finish_page = [&] {
    // Dear ImGui strokes half a point inside the rectangle it is given (its pixel-centre
    // offset), and centres the stroke there: grow by that and by half the width.
    const float by = kOutline / 2 + 0.5f;
    painter.rect_stroke({r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}, outline, kOutline);
    const UseFlags used = route_page(ui, in.route, turn, view);
    page_tips(ui, in.route, turn, view, used, out.hover_tip, out.follow_link);
  };
  if (auto err = view.render_errors.find(p); err != view.render_errors.end()) {
    painter.rect_filled(r, {251, 244, 244, 255});
    const Vec2 c{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    icons::paint(ui, {c.x - 13, c.y - 26 - 13, c.x + 13, c.y - 26 + 13}, "triangle-alert", 26,
                 {200, 58, 58, 255});
    const std::string text =
        i18n::fmt(i18n::t("This page couldn't be displayed.\n{e}"), {{"e", err->second}});
    const theme::FontId font{"proportional", 12.5f};
    const auto lines = widgets::word_lines(ctx, text, font, std::max(r.width() - 40, 80.0f));
    float block_w = 0;
    for (const auto& line : lines)
      block_w = std::max(block_w, theme::text_size(ctx, font, line).x);
    float y = c.y;
    for (const auto& line : lines) {
      const Vec2 s = theme::text_size(ctx, font, line);
      theme::paint_text(ui, {c.x - block_w / 2, y}, font, {106, 42, 42, 255}, line);
      y += std::max(s.y, 12.5f);
    }
    finish_page();
    return;
  }
  const float w = std::max(info.size[0], 1.0f);
  const float h = std::max(info.size[1], 1.0f);
  const float big = std::max(w, h);
  const float s = in.raster_scale;
  const bool too_big = page_too_big(big, s, in.max_texture_side);
  float ws = s;
  std::uint64_t wk = in.scale_key;
  if (too_big) {
    ws = std::min(m, 2048.0f) / big;
    wk = quantise(ws);
  }
  auto held = view.textures.find(p);
  if (too_big && held != view.textures.end() && held->second.key != kStaleKey &&
      static_cast<double>(held->second.key) / 65536.0 >= ws) {
    wk = held->second.key;
    ws = static_cast<float>(static_cast<double>(held->second.key) / 65536.0);
  }
  out.wanted.push_back({p, wk, ws, std::nullopt});
  if (held != view.textures.end()) {
    const PageTex& tex = held->second;
    // The pool's pixels are premultiplied: blend them so, then give the state back.
    const auto blend = ctx.textures().premultiplied_blend();
    if (blend != nullptr) painter.callback(blend);
    if (!too_big && tex.key == in.scale_key) {
      PageXform exact = xf;
      exact.rect = exact_image_rect({r.x0, r.y0}, tex.width, tex.height, ppp, xf.rotation);
      exact.paint_image(painter, tex.texture, {0, 0, 1, 1});
    } else {
      xf.paint_image(painter, tex.texture, {0, 0, 1, 1});
    }
    if (blend != nullptr) painter.reset_render_state();
  } else {
    auto [it, inserted] = view.waiting_since.try_emplace(p, in.now);
    const std::string_view text = i18n::t(placeholder_text(in.now - it->second));
    const theme::FontId font{"proportional", 12};
    const Vec2 ts = theme::text_size(ctx, font, text);
    theme::paint_text(ui, {(r.x0 + r.x1 - ts.x) / 2, (r.y0 + r.y1 - ts.y) / 2}, font, in.muted,
                      text);
  }
  if (too_big && on_screen) paint_tiles(painter, ctx, in, view, p, xf, w, h, out.wanted);
  // A picture that stands in for the page image (the page under an open editor).
  if (void* background = in.underlay ? in.underlay(p) : nullptr) {
    const auto blend = ctx.textures().premultiplied_blend();
    if (blend != nullptr) painter.callback(blend);
    xf.paint_image(painter, background, {0, 0, 1, 1});
    if (blend != nullptr) painter.reset_render_state();
  }
  finish_page();
}

// The current page: the page that shows most, unless the current one shows enough.
void follow_current_page(DocView& view, const std::vector<SeenPage>& seen,
                         bool page_box_focused) {
  if (seen.empty() || !view.continuous) return;
  float best_h = -1;
  std::uint64_t best = view.page;
  for (const auto& s : seen) {
    if (s.visible_height > best_h + 0.5f) {
      best_h = s.visible_height;
      best = s.page;
    }
  }
  float own_h = -1;
  float own_page_h = std::numeric_limits<float>::infinity();
  for (const auto& s : seen)
    if (s.page == view.page) {
      own_h = s.visible_height;
      own_page_h = s.height;
    }
  if (!(own_h >= best_h - 0.5f || own_h >= own_page_h - 0.5f)) view.page = best;
  if (!page_box_focused) view.page_box_text = std::to_string(view.page + 1);
}

}  // namespace

SurfaceOutput page_surface(loom_ui::gui::Ui& surface_ui, const SurfaceInput& in, DocView& view) {
  SurfaceOutput out;
  view.page_rects.clear();
  view.page_xforms.clear();
  const Placement& placement = *in.placement;
  const auto& pages = *in.pages;
  // While the middle button pans, nothing on the surface reacts (its look stays).
  loom_ui::gui::Ui ui = surface_ui.child("surface", surface_ui.rect());
  if (in.route.input_blocked) ui.set_enabled(false);
  loom_ui::gui::Painter painter = ui.painter();
  auto& ctx = ui.ctx();
  // What the surface paints moves with the scroll: a renderer that keeps its last frame
  // moves those pixels and paints only what came into view.
  const loom_ui::gui::ContentMarks marks = ctx.textures().content_marks();
  if (marks.begin != nullptr)
    painter.callback(marks.begin, loom_ui::gui::pack_content_origin(in.origin.x, in.origin.y));
  // The surface response: one click-and-drag region over the whole content.
  {
    const Vec2 at{in.origin.x, in.origin.y + in.layout_top};
    const Rect content{at.x, at.y, at.x + in.content_size.x, at.y + in.content_size.y};
    out.response = ui.interact("pages", content, loom_ui::gui::Role::Group, "Page surface",
                               loom_ui::gui::Sense{true, true, true});
  }
  const loom_ui::gui::Response& response = out.response;
  if (in.route.tool.is(QuickTool::Kind::Hand)) {
    if (response.dragged) {
      view.scroll.x -= response.drag_delta.x;
      view.scroll.y -= response.drag_delta.y;
      loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::Grabbing);
    } else if (response.hovered) {
      loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::OpenHand);
    }
  }
  // A secondary click forgets the link the context menu acted on; the link tools set it
  // again this frame when the click was on a link.
  if (response.secondary_clicked) tool_state(ctx, view).context_link.reset();
  const theme::Color outline = outline_colour(in.border);
  const Rect v = in.visible;
  const Rect band = grow(v, kNearBand);
  const float ppp = in.pixels_per_point > 0 ? in.pixels_per_point : 1;
  std::vector<SeenPage> seen;
  for (std::size_t p : placement.shown) {
    if (p >= placement.rects.size() || p >= pages.size()) continue;
    const Rect& lr = placement.rects[p];
    const float x0 = snap(in.origin.x + lr.x0, ppp);
    const float y0 = snap(in.origin.y + lr.y0, ppp);
    const Rect r{x0, y0, x0 + lr.width(), y0 + lr.height()};
    if (!(r.y1 >= band.y0 && r.x0 <= band.x1 && r.y0 <= band.y1 && r.x1 >= band.x0)) continue;
    const bool on_screen = r.y1 >= v.y0 && r.x0 <= v.x1 && r.y0 <= v.y1 && r.x1 >= v.x0;
    const auto& info = pages[p];
    PageXform xf{
        r, {std::max(info.size[0], 1.0f), std::max(info.size[1], 1.0f)}, view.view_rotation};
    if (xf.rotation != 90 && xf.rotation != 180 && xf.rotation != 270) xf.rotation = 0;
    if (on_screen) {
      out.on_screen.push_back(p);
      view.page_rects.emplace_back(p, r);
      view.page_xforms.emplace_back(p, xf);
    }
    out.painted.push_back(p);
    seen.push_back({p, std::min(r.y1, v.y1) - std::max(r.y0, v.y0), r.height()});
    paint_page(ui, painter, in, view, out, p, r, xf, on_screen, outline);
  }
  follow_current_page(view, seen, in.page_box_focused);
  if (marks.end != nullptr) painter.callback(marks.end);
  // Hook: the surface's context menu is attached here with the page-surface look.
  return out;
}

// ---- The frame ----

DocPermissions permissions_from(bool editable, std::optional<std::uint32_t> p) {
  if (!editable) return {};
  if (!p) return {true, true, true, true, true};
  DocPermissions out;
  out.annotate = (*p & 0x20) != 0;
  out.fill = (*p & 0x100) != 0 || out.annotate;
  out.modify = (*p & 0x08) != 0;
  out.modify_or_assemble = (*p & 0x400) != 0 || out.modify;
  out.organise = out.modify_or_assemble;
  return out;
}

namespace {

const std::vector<folium_forms::Field>& no_fields() {
  static const std::vector<folium_forms::Field> kNoFields;
  return kNoFields;
}

// One frame of the document area, in its stages: the frame's document and the bands above
// the pages, the input that moves the pages, the page surface, what the surface asked for
// once it is drawn, and the bars and editors over the pages. Each stage runs the steps the
// families installed for it.
struct AreaPass {
  AreaPass(loom_ui::gui::Ui& region, DocView& view, services::Documents& documents,
           services::Dialogs& dialogs, services::Workspace& workspace, AreaHost& host,
           const AreaStages& stages)
      : f{region.ctx(), region, view},
        documents(documents),
        dialogs(dialogs),
        workspace(workspace),
        host(host),
        stages(stages) {}

  AreaFrame f;
  services::Documents& documents;
  services::Dialogs& dialogs;
  services::Workspace& workspace;
  AreaHost& host;
  const AreaStages& stages;
  float key_scroll = 0;
  // Read until the page surface has run; an edit the frame makes comes after, and what
  // follows it reads the document again by its id.
  const std::vector<folium_render::inspect::PageInfo>* pages = nullptr;
  // What the input left: the pages' placement, the scroll range.
  Placement placement;
  float max_x = 0;
  float max_y = 0;
  AutoScroll* autoscroll = nullptr;
  // The fields the surface routes over: the list the document shares, whole for the frame.
  folium_engine::SharedFields fields;

  bool begin();
  void route_input();
  void draw_surface(loom_ui::gui::Ui& scroll_ui);
  bool act_after_surface();
  void draw_scroll_bars(loom_ui::gui::Ui& scroll_ui);
  bool request_and_overlay();
  void run(const std::vector<AreaStages::Step>& steps) {
    for (const auto& step : steps) step(f);
  }
  // The document read again by its id; false when it is gone.
  bool reread() {
    f.doc = documents.document(f.view.doc);
    return f.doc != nullptr;
  }

 private:
  void fill_surface_input();
};

// The frame's document, its bands and permissions; false when nothing more is drawn (no
// document, no pages, or something in place of the pages).
bool AreaPass::begin() {
  DocView& view = f.view;
  auto& ctx = f.ctx;
  f.tokens = theme::Tokens::get(ctx);
  key_scroll = view.pending_scroll;
  view.pending_scroll = 0;
  f.doc = documents.document(view.doc);
  if (f.doc == nullptr) return false;
  // Every held image is marked as used by this frame before any is drawn, so that one
  // replaced after drawing is freed only once this frame has been rendered.
  keep_textures(view, ctx);
  pages = &f.doc->info.pages;
  f.area = f.region.rect();
  f.now = ctx.time();
  if (pages->empty()) {
    const theme::FontId font{"proportional", 14};
    const std::string_view text = i18n::t("This document has no pages.");
    const Vec2 s = theme::text_size(ctx, font, text);
    const Rect& area = f.area;
    theme::paint_text(f.region, {(area.x0 + area.x1 - s.x) / 2, (area.y0 + area.y1 - s.y) / 2},
                      font, f.tokens.text_muted, text);
    return false;
  }
  for (const auto& band : stages.above_pages) f.area.y0 = std::min(f.area.y1, f.area.y0 + band(f));
  f.free = host.input_free();
  std::optional<std::uint32_t> p_bits;
  if (const auto security = f.doc->security_summary(); security && !security->full_access)
    p_bits = security->permissions;
  f.permissions = permissions_from(f.doc->editor.has_value(), p_bits);
  f.tool_perms = ToolPermissions{f.permissions.annotate, f.permissions.fill, f.permissions.modify,
                                 f.permissions.modify_or_assemble};
  for (const auto& instead : stages.instead_of_pages)
    if (instead(f)) return false;
  return true;
}

// Fit, gesture zoom, middle-button panning, the wheel and the keys: where the pages are
// placed this frame and how far they are scrolled.
void AreaPass::route_input() {
  DocView& view = f.view;
  auto& ctx = f.ctx;
  const Rect area = f.area;
  // Step 7: the available rectangle.
  view.viewport_width = area.width();
  view.viewport_height = area.height();
  LayoutInput layout{pages,
                     view.zoom,
                     view.layout,
                     view.continuous,
                     view.first_page_alone,
                     view.view_rotation,
                     view.page,
                     area.width(),
                     area.height()};
  apply_fit(view, layout);
  // Ctrl+wheel or a pinch zooms about the pointer.
  const auto& input = ctx.frame_input();
  std::vector<WheelEvent> wheel;
  if (input.wheel.x != 0 || input.wheel.y != 0)
    wheel.push_back({input.wheel, WheelEvent::Unit::Line, input.mods});
  {
    const Rect last = view.viewport;
    const bool proper = last.x0 < last.x1 && last.y0 < last.y1;
    ZoomGate gate;
    gate.dialog_open = dialogs.any_open();
    gate.palette_open = workspace.palette_open();
    gate.region_enabled = f.region.enabled();
    gate.window_focused = ctx.window_focused();
    gate.pointer_known = input.mouse_known;
    gate.pointer = input.mouse;
    gate.area = proper ? last.intersect(area) : area;
    gesture_zoom(view, motion::zoom_delta(ctx), gate);
  }
  view.viewport = area;
  // Middle-button panning: the pages follow the pointer while the button is held.
  autoscroll = &tool_state(ctx, view).autoscroll;
  Vec2 pan;
  if (f.free && !view.inactive)
    pan = autoscroll->update(f.region, area);
  else
    autoscroll->reset();
  layout.zoom = view.zoom;
  layout.page = view.page;
  placement = place_pages(layout);
  // A modal dialog, prompt or palette in front keeps the wheel from the pages behind it.
  const bool over =
      f.free && input.mouse_known && area.intersect(f.region.clip()).contains(input.mouse);
  // Wheel paging of page-by-page displays, while the spread fits the view.
  const bool paging = !view.continuous && placement.spread_fits && over && f.free;
  if (!view.continuous) {
    const bool held =
        (input.mods & (bit(Modifier::Control) | bit(Modifier::Super) | bit(Modifier::Shift))) != 0;
    for (const auto& e : wheel)
      view.single_page_wheel(
          {PagingEvent::Unit::Lines, held ? 0.0f : e.delta.y, PagingEvent::Phase::Move}, f.now,
          paging);
  }
  WheelOutcome plain;
  if (over) plain = plain_wheel(wheel, f.now, view.wheel_hold_until, paging);
  const ScrollOffsets requested = take_scroll_requests(view, placement);
  view.scrolled_once = true;
  if (requested.x) view.scroll.x = *requested.x;
  if (requested.y) view.scroll.y = *requested.y;
  // The scroll area moves by the wheel (a line is the style's line distance), the keys and
  // the summed point movement.
  if (over && !plain.toolkit_held && !paging) {
    bool ctrl = (input.mods & (bit(Modifier::Control) | bit(Modifier::Super))) != 0;
    if (!ctrl) {
      const Vec2 lines = ctx.wheel_points();
      if (input.mods & bit(Modifier::Shift))
        view.scroll.x -= lines.x + lines.y;
      else {
        view.scroll.x -= lines.x;
        view.scroll.y -= lines.y;
      }
    }
  }
  view.scroll.x -= plain.sum.x;
  view.scroll.y -= plain.sum.y;
  view.scroll.y += key_scroll;
  view.scroll.x -= pan.x;
  view.scroll.y -= pan.y;
  // Less than half a point of overflow (a fit zoom's rounding) does not scroll.
  max_x = std::max(0.0f, placement.cw - area.width());
  max_y = std::max(0.0f, placement.ch - area.height());
  if (max_x < 0.5f) max_x = 0;
  if (max_y < 0.5f) max_y = 0;
  view.scroll.x = std::clamp(view.scroll.x, 0.0f, max_x);
  view.scroll.y = std::clamp(view.scroll.y, 0.0f, max_y);
  if (!std::isfinite(view.scroll.x)) view.scroll.x = 0;
  if (!std::isfinite(view.scroll.y)) view.scroll.y = 0;
  // The render scale of this frame.
  f.pixels_per_point = loom_ui::gui::window_pixels_per_point();
  if (update_render_scale(view, f.pixels_per_point, f.now)) ctx.request_repaint_after(0.38);
}

void AreaPass::fill_surface_input() {
  DocView& view = f.view;
  SurfaceInput& surface = f.surface;
  const folium_engine::Document* doc = f.doc;
  surface.origin = {f.area.x0 - view.scroll.x, f.area.y0 - view.scroll.y - placement.top};
  surface.visible = f.area;
  surface.placement = &placement;
  surface.pages = pages;
  surface.pixels_per_point = f.pixels_per_point;
  surface.raster_scale = view.render_scale;
  surface.scale_key = view.scale_key;
  surface.max_texture_side = workspace.max_texture_side();
  surface.now = f.now;
  surface.muted = f.tokens.text_muted;
  surface.border = f.tokens.border;
  surface.shadow = f.tokens.shadow;
  surface.content_size = {placement.cw, placement.ch};
  surface.layout_top = placement.top;
  surface.page_box_focused = host.page_box_focused(f.ctx);
  surface.route.tool = host.quick_tool();
  surface.route.permissions = f.tool_perms;
  surface.route.input_blocked = autoscroll->claimed || view.inactive;
  surface.route.pages = pages;
  surface.route.links = &doc->info.links;
  surface.route.annotations = &doc->info.annotations;
  // The page surface routes over the list the document shares; it stays whole for the frame.
  fields = doc->fields;
  surface.route.fields = fields ? fields.get() : &no_fields();
  surface.route.added = &doc->added;
  surface.route.dialog_open = !f.free;
  surface.route.comments_hidden = doc->render.hide_comments;
  surface.route.document = doc;
  surface.route.revision = doc->editor ? doc->editor->state + 1 : 0;
  run(stages.route);
}

// The pages with their tools on the scroll area, then the panning mark over them.
void AreaPass::draw_surface(loom_ui::gui::Ui& scroll_ui) {
  fill_surface_input();
  f.shown = page_surface(scroll_ui, f.surface, f.view);
  autoscroll->paint(scroll_ui);
}

// What the surface asked for while it was drawn. False when the document is gone after
// them.
bool AreaPass::act_after_surface() {
  run(stages.after_surface);
  // The steps may have edited the document and replaced its lists: what follows reads it
  // again rather than what was read before.
  pages = nullptr;
  return reread();
}

// Scroll bars: thin bars along the right and bottom edges while the content overflows.
void AreaPass::draw_scroll_bars(loom_ui::gui::Ui& scroll_ui) {
  DocView& view = f.view;
  const Rect area = f.area;
  auto painter = scroll_ui.painter();
  if (max_y > 0) {
    const float h = area.height() * area.height() / placement.ch;
    const float y = area.y0 + (area.height() - h) * (view.scroll.y / max_y);
    painter.rect_filled({area.x1 - 6, y, area.x1 - 2, y + h}, f.tokens.border_strong, 2);
  }
  if (max_x > 0) {
    const float w = area.width() * area.width() / placement.cw;
    const float x = area.x0 + (area.width() - w) * (view.scroll.x / max_x);
    painter.rect_filled({x, area.y1 - 6, x + w, area.y1 - 2}, f.tokens.border_strong, 2);
  }
  if (!view.continuous && !placement.shown.empty())
    view.spread_edge =
        SpreadEdge{placement.shown.front(), view.scroll.y <= 15,
                   view.scroll.y >= std::max(0.0f, placement.ch - area.height()) - 1};
  else
    view.spread_edge.reset();
}

// The frame's render requests, then the editors and bars over the pages; false when the
// document is gone after one of them.
bool AreaPass::request_and_overlay() {
  RenderStepInput step;
  step.pixels_per_point = f.pixels_per_point;
  step.now = f.now;
  step.wanted = std::move(f.shown.wanted);
  step.visible = std::move(f.shown.on_screen);
  step.page_count = f.doc->info.pages.size();
  step.hand_tool = f.surface.route.tool.is(QuickTool::Kind::Hand);
  step.scroll_offset = f.view.scroll;
  step.tile_bytes = raster_budget(f.ctx.textures().in_process_memory()).tile_bytes;
  if (render_step(f.view, std::move(step))) f.ctx.request_repaint_after(0.28);
  for (const auto& over : stages.over_pages) {
    over(f);
    if (!reread()) return false;
  }
  return true;
}

}  // namespace

DocumentArea::DocumentArea(services::Services& services, AreaHost& host)
    : documents_(services.documents),
      dialogs_(services.dialogs),
      workspace_(services.workspace),
      host_(host) {}

void DocumentArea::draw(DocView& view, loom_ui::gui::Ui& region) {
  AreaPass frame(region, view, documents_, dialogs_, workspace_, host_, stages_);
  if (!frame.begin()) return;
  frame.route_input();
  frame.run(stages_.before_pages);
  // The page scroll area, registered for tests with its offsets and content size.
  auto scroll_ui = region.child(std::hash<std::uint64_t>{}(view.doc.value), frame.f.area);
  (void)scroll_ui.interact("page-scroll", frame.f.area, loom_ui::gui::Role::Group, "Pages",
                           loom_ui::gui::Sense{false, false, false}, {},
                           scroll_value(view.scroll, frame.placement));
  frame.draw_surface(scroll_ui);
  if (!frame.act_after_surface()) return;
  frame.draw_scroll_bars(scroll_ui);
  if (!frame.request_and_overlay()) return;
  // Last, what the steps left for the end (a link into another PDF opens a tab, so neither
  // `view` nor the document may be used after it).
  for (auto& step : frame.f.last) step();
}

}  // namespace folium_ui::canvas
