// The page surface: the pages of one frame placed on the scroll area, each with its shadow,
// its picture (or its error or placeholder), the tiles of a too-big page, its outline and
// its tools' turn, and the choice of the current page from what shows.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/canvas/render.hpp"
#include "folium/ui/canvas/tiles.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "loom/ui/gui/shadow.hpp"

namespace folium_ui::canvas {

namespace {

constexpr float kNearBand = 400;         // pages this far outside the view are painted
constexpr std::size_t kAheadPages = 8;   // pages beyond the band asked for ahead of travel
constexpr double kStillRendering = 6.0;  // seconds before the longer placeholder text
constexpr float kShadowDrop = 3;         // the page shadow sits this far below the page
constexpr float kShadowBlur = 14;
constexpr float kOutline = 0.5f;  // the outline's width, all of it outside the page

float snap(float v, float ppp) {
  const float scaled = v * ppp;
  return std::round(scaled) / ppp;  // std::round rounds halves away from zero
}

Rect grow(Rect r, float by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

}  // namespace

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
  for (const Leftover& l : leftover_tiles(view.render.tiles, p, in.scale_key, s)) {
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
    auto held = view.render.tiles.find(TileKey{p, in.scale_key, t.x, t.y});
    if (held == view.render.tiles.end()) continue;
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

// The whole-page image of page `p` the surface asks for: at the frame's scale, or for a page
// too big for one image at the capped scale (or the finer one it already holds).
RasterWant whole_page_want(const SurfaceInput& in, const DocView& view, std::size_t p) {
  const auto& info = (*in.pages)[p];
  const float big = std::max({info.size[0], info.size[1], 1.0f});
  float ws = in.raster_scale;
  std::uint64_t wk = in.scale_key;
  if (!page_too_big(big, ws, in.max_texture_side)) return {p, wk, ws, std::nullopt};
  ws = std::min(static_cast<float>(in.max_texture_side), 2048.0f) / big;
  wk = quantise(ws);
  auto held = view.render.textures.find(p);
  if (held != view.render.textures.end() && held->second.key != kStaleKey &&
      static_cast<double>(held->second.key) / 65536.0 >= ws) {
    wk = held->second.key;
    ws = static_cast<float>(static_cast<double>(held->second.key) / 65536.0);
  }
  return {p, wk, ws, std::nullopt};
}

// The direction the view travels in: back once the current page went down, forward once
// it went up; a still view keeps its last direction.
void note_travel(DocView& view) {
  auto& rc = view.render;
  if (view.page == rc.travel_page) return;
  rc.travel_back = view.page < rc.travel_page;
  rc.travel_page = view.page;
}

// Whether the page at `r`, outside the painted band, is ahead of the view: within what the
// next screenful of travel brings in beyond the band.
bool ahead_of(const DocView& view, Rect r, Rect v, Rect band) {
  if (r.x0 > band.x1 || r.x1 < band.x0) return false;
  if (view.render.travel_back) return r.y1 < band.y0 && r.y1 >= v.y0 - v.height();
  return r.y0 > band.y1 && r.y0 <= v.y1 + v.height();
}

// The pages just past the painted ones in the direction of travel (a spread's worth) join
// those the next screenful brings in, so that paging onto them finds their pictures ready
// instead of blank sheets.
void want_next_pages(const SurfaceInput& in, DocView& view, SurfaceOutput& out) {
  if (out.painted.empty()) return;
  const auto [lo, hi] = std::minmax_element(out.painted.begin(), out.painted.end());
  const std::size_t n = std::min(in.pages->size(), in.placement->rects.size());
  const std::size_t spread = view.layout == PageLayout::TwoUp ? 2 : 1;
  const bool back = view.render.travel_back;
  for (std::size_t i = 1; i <= spread; ++i) {
    if (back ? *lo < i : *hi + i >= n) break;
    const std::size_t p = back ? *lo - i : *hi + i;
    if (view.render.render_errors.contains(p)) continue;
    if (std::ranges::any_of(out.ahead, [p](const RasterWant& w) { return w.page == p; })) continue;
    out.ahead.push_back(whole_page_want(in, view, p));
  }
}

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
  if (auto err = view.render.render_errors.find(p); err != view.render.render_errors.end()) {
    painter.rect_filled(r, {251, 244, 244, 255});
    const Vec2 c{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    icons::paint(ui, {c.x - 13, c.y - 26 - 13, c.x + 13, c.y - 26 + 13}, "triangle-alert", 26,
                 {200, 58, 58, 255});
    const std::string text =
        i18n::fmt(i18n::t("This page couldn't be displayed.\n{e}"), {{"e", err->second}});
    const theme::FontId font{"proportional", 12.5f};
    const auto lines = widgets::word_lines(ctx, text, font, std::max(r.width() - 40, 80.0f));
    float block_w = 0;
    for (const auto& line : lines) block_w = std::max(block_w, theme::text_size(ctx, font, line).x);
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
  const bool too_big = page_too_big(std::max(w, h), in.raster_scale, in.max_texture_side);
  auto held = view.render.textures.find(p);
  out.wanted.push_back(whole_page_want(in, view, p));
  if (held != view.render.textures.end()) {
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
    auto [it, inserted] = view.render.waiting_since.try_emplace(p, in.now);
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
void follow_current_page(DocView& view, const std::vector<SeenPage>& seen, bool page_box_focused) {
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
  view.drawn.page_rects.clear();
  view.drawn.page_xforms.clear();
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
      view.scrolling.scroll.x -= response.drag_delta.x;
      view.scrolling.scroll.y -= response.drag_delta.y;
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
  note_travel(view);
  for (std::size_t p : placement.shown) {
    if (p >= placement.rects.size() || p >= pages.size()) continue;
    const Rect& lr = placement.rects[p];
    const float x0 = snap(in.origin.x + lr.x0, ppp);
    const float y0 = snap(in.origin.y + lr.y0, ppp);
    const Rect r{x0, y0, x0 + lr.width(), y0 + lr.height()};
    if (!(r.y1 >= band.y0 && r.x0 <= band.x1 && r.y0 <= band.y1 && r.x1 >= band.x0)) {
      if (out.ahead.size() < kAheadPages && ahead_of(view, r, v, band) &&
          !view.render.render_errors.contains(p))
        out.ahead.push_back(whole_page_want(in, view, p));
      continue;
    }
    const bool on_screen = r.y1 >= v.y0 && r.x0 <= v.x1 && r.y0 <= v.y1 && r.x1 >= v.x0;
    const auto& info = pages[p];
    PageXform xf{
        r, {std::max(info.size[0], 1.0f), std::max(info.size[1], 1.0f)}, view.view_rotation};
    if (xf.rotation != 90 && xf.rotation != 180 && xf.rotation != 270) xf.rotation = 0;
    if (on_screen) {
      out.on_screen.push_back(p);
      view.drawn.page_rects.emplace_back(p, r);
      view.drawn.page_xforms.emplace_back(p, xf);
    }
    out.painted.push_back(p);
    seen.push_back({p, std::min(r.y1, v.y1) - std::max(r.y0, v.y0), r.height()});
    paint_page(ui, painter, in, view, out, p, r, xf, on_screen, outline);
  }
  want_next_pages(in, view, out);
  follow_current_page(view, seen, in.page_box_focused);
  if (marks.end != nullptr) painter.callback(marks.end);
  // Hook: the surface's context menu is attached here with the page-surface look.
  return out;
}

}  // namespace folium_ui::canvas
