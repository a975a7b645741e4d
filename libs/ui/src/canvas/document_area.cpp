// The document area of the active tab: fit zoom, gesture zoom, placement and scroll
// offsets, the wheel, the page scroll area (its pages painted by canvas/page_surface.cpp),
// the render requests of the frame, and the families' steps at each stage.

#include "folium/ui/canvas/document_area.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "folium/engine/document.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/autoscroll.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/render.hpp"
#include "folium/ui/canvas/wheel.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/engine/protection.hpp"

namespace folium_ui::canvas {

namespace {

using loom_ui::gui::Modifier;

constexpr double kWheelHold = 0.25;

unsigned bit(Modifier m) { return static_cast<unsigned>(m); }

std::string scroll_value(Vec2 scroll, const Placement& placement) {
  const auto num = [](float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return std::string(buf);
  };
  return num(scroll.x) + " " + num(scroll.y) + " " + num(placement.cw) + " " + num(placement.ch);
}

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
  if (!view.scrolling.scrolled_once || view.scrolling.zoom_anchor || view.scrolling.scroll_to || view.scrolling.scroll_target) return;
  if (std::fabs(view.zoom - old) <= 0.0001f) return;
  const float t = view.drawn.viewport.y0;
  std::uint64_t page = view.page;
  float fy = 0;
  float offset = 28;
  const std::pair<std::uint64_t, Rect>* spans = nullptr;
  const std::pair<std::uint64_t, Rect>* below = nullptr;
  for (const auto& e : view.drawn.page_rects) {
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
  } else if (!view.drawn.page_rects.empty()) {
    page = view.drawn.page_rects.back().first;
    fy = 1;
    offset = std::max(0.0f, view.drawn.page_rects.back().second.y1 - t);
  }
  view.scrolling.zoom_anchor = ZoomAnchor{page, {0.5f, fy}, {in.aw / 2, offset}};
}

ScrollOffsets take_scroll_requests(DocView& view, const Placement& placement) {
  ScrollOffsets out;
  const std::size_t n = placement.rects.size();
  if (!view.scrolling.scrolled_once) {
    out.x = 0;
    out.y = 0;
  }
  if (view.scrolling.scroll_target && !view.scrolling.scroll_to) view.scrolling.scroll_to = ScrollTo{*view.scrolling.scroll_target, 0};
  view.scrolling.scroll_target.reset();
  if (n == 0) return out;
  if (view.scrolling.zoom_anchor) {
    const ZoomAnchor a = *view.scrolling.zoom_anchor;
    view.scrolling.zoom_anchor.reset();
    const Rect& r = placement.rects[std::min<std::uint64_t>(a.page, n - 1)];
    out.x = std::max(0.0f, r.x0 + a.frac.x * r.width() - a.screen.x);
    out.y = std::max(0.0f, r.y0 - placement.top + a.frac.y * r.height() - a.screen.y);
  } else if (view.scrolling.scroll_to) {
    const ScrollTo s = *view.scrolling.scroll_to;
    view.scrolling.scroll_to.reset();
    const Rect& r = placement.rects[std::min<std::uint64_t>(s.page, n - 1)];
    out.y = std::max(0.0f, r.y0 - placement.top + s.frac * r.height() - 14);
  }
  // A followed destination brings its point to its place on screen, axis by axis.
  if (view.scrolling.dest_target) {
    const DestTarget d = *view.scrolling.dest_target;
    view.scrolling.dest_target.reset();
    const Rect& r = placement.rects[std::min<std::uint64_t>(d.page, n - 1)];
    if (d.x) out.x = std::max(0.0f, r.x0 + *d.x * r.width() - d.screen.x);
    if (d.y) out.y = std::max(0.0f, r.y0 - placement.top + *d.y * r.height() - d.screen.y);
  }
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
  key_scroll = view.scrolling.pending_scroll;
  view.scrolling.pending_scroll = 0;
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
  view.drawn.viewport_width = area.width();
  view.drawn.viewport_height = area.height();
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
    const Rect last = view.drawn.viewport;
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
  view.drawn.viewport = area;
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
  if (over) plain = plain_wheel(wheel, f.now, view.scrolling.wheel_hold_until, paging);
  const ScrollOffsets requested = take_scroll_requests(view, placement);
  view.scrolling.scrolled_once = true;
  if (requested.x) view.scrolling.scroll.x = *requested.x;
  if (requested.y) view.scrolling.scroll.y = *requested.y;
  // The scroll area moves by the wheel (a line is the style's line distance), the keys and
  // the summed point movement.
  if (over && !plain.toolkit_held && !paging) {
    bool ctrl = (input.mods & (bit(Modifier::Control) | bit(Modifier::Super))) != 0;
    if (!ctrl) {
      const Vec2 lines = ctx.wheel_points();
      if (input.mods & bit(Modifier::Shift))
        view.scrolling.scroll.x -= lines.x + lines.y;
      else {
        view.scrolling.scroll.x -= lines.x;
        view.scrolling.scroll.y -= lines.y;
      }
    }
  }
  view.scrolling.scroll.x -= plain.sum.x;
  view.scrolling.scroll.y -= plain.sum.y;
  view.scrolling.scroll.y += key_scroll;
  view.scrolling.scroll.x -= pan.x;
  view.scrolling.scroll.y -= pan.y;
  // Less than half a point of overflow (a fit zoom's rounding) does not scroll.
  max_x = std::max(0.0f, placement.cw - area.width());
  max_y = std::max(0.0f, placement.ch - area.height());
  if (max_x < 0.5f) max_x = 0;
  if (max_y < 0.5f) max_y = 0;
  view.scrolling.scroll.x = std::clamp(view.scrolling.scroll.x, 0.0f, max_x);
  view.scrolling.scroll.y = std::clamp(view.scrolling.scroll.y, 0.0f, max_y);
  if (!std::isfinite(view.scrolling.scroll.x)) view.scrolling.scroll.x = 0;
  if (!std::isfinite(view.scrolling.scroll.y)) view.scrolling.scroll.y = 0;
  // The render scale of this frame.
  f.pixels_per_point = loom_ui::gui::window_pixels_per_point();
  if (update_render_scale(view, f.pixels_per_point, f.now)) ctx.request_repaint_after(0.38);
}

void AreaPass::fill_surface_input() {
  DocView& view = f.view;
  SurfaceInput& surface = f.surface;
  const folium_engine::Document* doc = f.doc;
  surface.origin = {f.area.x0 - view.scrolling.scroll.x, f.area.y0 - view.scrolling.scroll.y - placement.top};
  surface.visible = f.area;
  surface.placement = &placement;
  surface.pages = pages;
  surface.pixels_per_point = f.pixels_per_point;
  surface.raster_scale = view.render.render_scale;
  surface.scale_key = view.render.scale_key;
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
  surface.route.link_items = &doc->links;
  surface.route.annotations = &doc->info.annotations;
  // The page surface routes over the list the document shares; it stays whole for the frame.
  // While a form's layout is owed its fields are those of the rows laid out before, which can
  // stand where other rows of the data now are: they take no click until the new pages are in.
  fields = doc->fields;
  surface.route.fields = fields && !doc->relayout_owed ? fields.get() : &no_fields();
  surface.route.added = &doc->added;
  surface.route.dialog_open = !f.free;
  surface.route.comments_hidden = doc->render.hide_comments;
  surface.route.document = doc;
  surface.route.revision = doc->editor ? doc->editor->state + 1 : 0;
  surface.route.steps = &stages.page_steps;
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
    const float y = area.y0 + (area.height() - h) * (view.scrolling.scroll.y / max_y);
    painter.rect_filled({area.x1 - 6, y, area.x1 - 2, y + h}, f.tokens.border_strong, 2);
  }
  if (max_x > 0) {
    const float w = area.width() * area.width() / placement.cw;
    const float x = area.x0 + (area.width() - w) * (view.scrolling.scroll.x / max_x);
    painter.rect_filled({x, area.y1 - 6, x + w, area.y1 - 2}, f.tokens.border_strong, 2);
  }
  if (!view.continuous && !placement.shown.empty())
    view.drawn.spread_edge =
        SpreadEdge{placement.shown.front(), view.scrolling.scroll.y <= 15,
                   view.scrolling.scroll.y >= std::max(0.0f, placement.ch - area.height()) - 1};
  else
    view.drawn.spread_edge.reset();
}

// The frame's render requests, then the editors and bars over the pages; false when the
// document is gone after one of them.
bool AreaPass::request_and_overlay() {
  RenderStepInput step;
  step.pixels_per_point = f.pixels_per_point;
  step.now = f.now;
  step.wanted = std::move(f.shown.wanted);
  step.wanted.insert(step.wanted.end(), f.shown.ahead.begin(), f.shown.ahead.end());
  step.visible = std::move(f.shown.on_screen);
  step.page_count = f.doc->info.pages.size();
  step.hand_tool = f.surface.route.tool.is(QuickTool::Kind::Hand);
  step.scroll_offset = f.view.scrolling.scroll;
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
                           scroll_value(view.scrolling.scroll, frame.placement));
  frame.draw_surface(scroll_ui);
  if (!frame.act_after_surface()) return;
  frame.draw_scroll_bars(scroll_ui);
  if (!frame.request_and_overlay()) return;
  // Last, what the steps left for the end (a link into another PDF opens a tab, so neither
  // `view` nor the document may be used after it).
  for (auto& step : frame.f.last) step();
}

}  // namespace folium_ui::canvas
