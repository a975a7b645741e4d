// The tab's view state: its life cycle over document changes, the zoom and display
// operations, the page transform, and the placement of pages for one frame.

#include "folium/ui/page_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "folium/ui/page_pointer.hpp"
#include "folium/ui/doc_view.hpp"

namespace folium_ui::canvas {

namespace {

constexpr float kMargin = 70;    // least left margin of a page
constexpr float kGap = 14;       // between pages and rows
constexpr float kTopPad = 28;    // above the first and below the last page
constexpr float kSidePad = 140;  // the two side margins together

// Must stay in ascending order: `zoom_step` takes the first step above the zoom going up and the
// last one below it going down.
constexpr std::array<float, 17> kLadder{
    0.10f, 0.25f, 0.33f, 0.50f, 0.66f, 0.75f, 1.00f, 1.25f, 1.50f, 2, 3, 4, 6, 8, 12, 16, 32};

// NaN comes back as NaN, since it compares false with both limits; `zoom_at` therefore turns away
// non-finite factors before calling this.
float clamp_zoom(float z) { return std::clamp(z, kMinZoom, kMaxZoom); }

// Also false when a coordinate is NaN. A rectangle of zero width or height passes.
bool proper(const Rect& r) { return r.x0 <= r.x1 && r.y0 <= r.y1; }

}  // namespace

// ---- Numbers ----

RasterBudget raster_budget(bool in_process) {
  // Out of process, the budget keeps the default values of its type.
  if (!in_process) return {};
  return {kSoftwarePageBudget, kPageLimit, kSoftwareTileBudget};
}

// Turns a scale into an integer key in steps of 1/65536, so that scales can be compared exactly:
// 1.5 becomes 98304. `leftover_tiles` divides by the same 65536 to get the scale back, so the two
// must change together.
std::uint64_t quantise(float scale) {
  const double v = std::round(static_cast<double>(scale) * 65536.0);
  // Written as a negated test so that NaN gives 0 along with zero and negative scales.
  if (!(v > 0)) return 0;
  // The literal rounds to 2^64 as a double. Anything from there up is outside the integer's range,
  // and casting it would be undefined.
  if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

// Each side is rounded up to whole pixels and is at least 1, whatever the input, so a picture
// never has an empty side.
std::pair<std::uint32_t, std::uint32_t> pixel_size(float width, float height, float scale) {
  const auto side = [scale](float points) -> std::uint32_t {
    const float product = points * scale;
    if (!std::isfinite(product)) return 1;
    // Taking off a hundredth keeps float noise from adding a pixel: 816.005 gives 816, while
    // 816.02 gives 817.
    const double c = std::ceil(static_cast<double>(product - 0.01f));
    if (!(c >= 1)) return 1;
    if (c >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(c);
  };
  return {side(width), side(height)};
}

// Unsigned addition wraps on overflow, and a wrapped sum is smaller than either operand; that case
// returns the largest value instead.
std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t s = a + b;
  return s < a ? std::numeric_limits<std::uint64_t>::max() : s;
}

// Size at four bytes a pixel, held at the largest value on overflow. Both limits are tested by
// division before multiplying, and the zero test comes first because `height` is a divisor.
std::uint64_t image_bytes(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  if (width > kMax / height) return kMax;
  const std::uint64_t px = width * height;
  if (px > kMax / 4) return kMax;
  return px * 4;
}

float render_scale(float zoom, float pixels_per_point) {
  const float a = zoom * 1.3333334f;
  return a * pixels_per_point;
}

// ---- Page transform ----

Vec2 PageXform::turn(Vec2 f, std::uint16_t angle) {
  // Works on fractions of the page, 0 to 1 from the top left, so the page's size in points or
  // pixels plays no part.
  const auto [x, y] = folium_render::inspect::turned_fraction(f.x, f.y, angle);
  return {x, y};
}

// Maps a fraction of the displayed page to the screen. Fractions outside 0 to 1 are not clamped
// and land outside the rectangle.
Vec2 PageXform::place(Vec2 f) const {
  return {rect.x0 + f.x * (rect.x1 - rect.x0), rect.y0 + f.y * (rect.y1 - rect.y0)};
}

// `part` is in fractions of the unrotated page. The texture itself is not rotated: its corners,
// clockwise from the top left, are turned and placed one by one, and the quad drawn between them
// carries the rotation. A tile is painted by passing just its share of the page.
void PageXform::paint_image(const loom_ui::gui::Painter& painter, void* texture, Rect part) const {
  if (texture == nullptr) return;
  const std::array<Vec2, 4> corners{Vec2{part.x0, part.y0}, Vec2{part.x1, part.y0},
                                    Vec2{part.x1, part.y1}, Vec2{part.x0, part.y1}};
  std::array<Vec2, 4> at;
  for (std::size_t i = 0; i < 4; ++i) at[i] = place(turn(corners[i], rotation));
  // The painter arrives const, so the drawing call goes through a local copy.
  auto p = painter;
  p.image_quad(texture, at, {255, 255, 255, 255});
}

// The inverse of `turn` followed by `place`, scaled to `size`: the result is in the page's own
// units with the view rotation undone, y still running down from the top. Points off the page are
// not clamped.
Vec2 PageXform::screen_to_view(Vec2 point) const {
  // The small minimum keeps a collapsed rectangle from dividing by zero.
  const float w = std::max(rect.x1 - rect.x0, 0.001f);
  const float h = std::max(rect.y1 - rect.y0, 0.001f);
  const Vec2 f{(point.x - rect.x0) / w, (point.y - rect.y0) / h};
  const auto [vx, vy] = folium_render::inspect::unturned_fraction(f.x, f.y, rotation);
  return {vx * size.x, vy * size.y};
}

// Takes a rectangle from the page's user space, where y runs up, to the screen, where it runs
// down. The hit test in `NearPoint` inverts this same mapping, so a change here must be made there
// too, or it will turn away rectangles that do hold the point.
Rect PageXform::user_rect(const std::vector<folium_render::inspect::PageInfo>& pages,
                          std::size_t page, Rect user) const {
  // An unknown page yields the whole page rectangle, not an empty one.
  if (page >= pages.size()) return rect;
  const auto& info = pages[page];
  const auto& box = info.visible_box;
  const float w = std::max(box[2] - box[0], 1.0f);
  const float h = std::max(box[3] - box[1], 1.0f);
  const auto corner = [&](float x, float y) {
    // Measuring y from the top of the box flips the axis: in a box from 0 to 800, y = 600 gives
    // 0.25.
    const Vec2 f{(x - box[0]) / w, (box[3] - y) / h};
    // The page's own rotation comes first, then the view's.
    return place(turn(turn(f, info.rotation), rotation));
  };
  const Vec2 a = corner(user.x0, user.y0);
  const Vec2 b = corner(user.x1, user.y1);
  // After a turn, `a` and `b` may be any two opposite corners, so the sides are put back in order.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void PageXform::paint_user_image(const loom_ui::gui::Painter& painter, void* texture,
                                 const folium_render::inspect::PageInfo& info,
                                 const std::array<double, 4>& user, std::uint16_t angle,
                                 loom_ui::gui::Color tint) const {
  if (texture == nullptr) return;
  const auto [x0, y0, x1, y1] = user;
  // The user-space corners the picture's top-left, top-right, bottom-right and
  // bottom-left go to.
  using P = std::array<double, 2>;
  std::array<P, 4> corners;
  // The angle turns the picture counter-clockwise in user space: at 90 its top edge lies along the
  // left side `x0` and reads upwards. Any angle other than 90, 180 or 270 is drawn upright.
  switch (angle) {
    case 90:
      corners = {P{x0, y0}, P{x0, y1}, P{x1, y1}, P{x1, y0}};
      break;
    case 180:
      corners = {P{x1, y0}, P{x0, y0}, P{x0, y1}, P{x1, y1}};
      break;
    case 270:
      corners = {P{x1, y1}, P{x1, y0}, P{x0, y0}, P{x0, y1}};
      break;
    default:
      corners = {P{x0, y1}, P{x1, y1}, P{x1, y0}, P{x0, y0}};
      break;
  }
  const auto& box = info.visible_box;
  const double w = std::max<double>(box[2] - box[0], 0.001);
  const double h = std::max<double>(box[3] - box[1], 0.001);
  // Corrects for a transform whose `size` differs from the page's: a page 600 wide within a size
  // of 1200 gives 0.5, so the picture keeps to the left half. With equal sizes the factor is 1.
  const float sx = info.size[0] / std::max(size.x, 0.001f);
  const float sy = info.size[1] / std::max(size.y, 0.001f);
  std::array<Vec2, 4> at;
  for (std::size_t i = 0; i < 4; ++i) {
    const Vec2 f{static_cast<float>((corners[i][0] - box[0]) / w),
                 static_cast<float>((box[3] - corners[i][1]) / h)};
    Vec2 g = turn(f, info.rotation);
    // Scaled between the two turns, because both sizes are measured with the page's own rotation
    // applied but not yet the view's.
    g = {g.x * sx, g.y * sy};
    at[i] = place(turn(g, rotation));
  }
  auto p = painter;
  p.image_quad(texture, at, tint);
}

// ---- Placement ----

Vec2 turned_size(const folium_render::inspect::PageInfo& page, std::uint16_t rotation) {
  // Only the view rotation swaps the sides here; `size` already accounts for the page's own.
  if (rotation == 90 || rotation == 270) return {page.size[1], page.size[0]};
  return {page.size[0], page.size[1]};
}

namespace {

bool single_page_display(const LayoutInput& in) {
  return in.layout == PageLayout::Single && !in.continuous;
}

// The page size that fitting aims at. When one page is displayed alone it is that page's;
// otherwise it is the greatest width and greatest height over the document, which may come from
// different pages: 600 x 800 and 900 x 500 give 900 x 800. The zoom thus stays the same while
// moving through mixed pages.
Vec2 reference_size(const LayoutInput& in) {
  const auto& pages = *in.pages;
  if (pages.empty()) return {1, 1};
  if (single_page_display(in)) {
    const std::size_t c = std::min<std::size_t>(in.page, pages.size() - 1);
    return turned_size(pages[c], in.rotation);
  }
  Vec2 m{1, 1};
  for (const auto& p : pages) {
    const Vec2 s = turned_size(p, in.rotation);
    m.x = std::max(m.x, s.x);
    m.y = std::max(m.y, s.y);
  }
  return m;
}

}  // namespace

float fit_zoom(const LayoutInput& in, Fit fit) {
  // Below 240 points of window width the usable width stays at 100, so the width fit never becomes
  // zero or negative.
  const float aw = std::max(in.aw - kSidePad, 100.0f);
  const float k = in.layout == PageLayout::TwoUp ? 2.0f : 1.0f;
  const Vec2 ref = reference_size(in);
  // Two pages side by side share the width after one gap is taken out: 1000 usable leaves 986, or
  // 493 for each page.
  const float zw = (aw - (k - 1) * kGap) / (ref.x * kPointScale * k);
  // A window lower than the two pads makes this negative; the final clamp lifts it to the least
  // zoom.
  const float zh = (in.ah - 2 * kTopPad) / (ref.y * kPointScale);
  float z = zw;
  if (fit == Fit::Height) z = zh;
  if (fit == Fit::Page) z = std::min(zw, zh);
  return clamp_zoom(z);
}

// Lays every page out in one tall column, even when a single page or spread is displayed. The
// second half then picks the pages to show and gives the slice of the column they occupy, so
// rectangles have the same coordinates in both modes.
Placement place_pages(const LayoutInput& in) {
  Placement out;
  const auto& pages = *in.pages;
  const std::size_t n = pages.size();
  const float s = in.zoom * kPointScale;
  const float k = in.layout == PageLayout::TwoUp ? 2.0f : 1.0f;
  float widest = 0;
  if (single_page_display(in)) {
    // With one page on display, a wider page elsewhere in the document must not widen the canvas.
    if (n > 0) widest = turned_size(pages[std::min<std::size_t>(in.page, n - 1)], in.rotation).x;
  } else {
    for (const auto& p : pages) widest = std::max(widest, turned_size(p, in.rotation).x);
  }
  widest = std::max(widest, 0.0f);
  out.cw = std::max(in.aw, widest * s * k + kSidePad);
  out.rects.resize(n);
  float y = kTopPad;
  if (in.layout == PageLayout::Single) {
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 t = turned_size(pages[i], in.rotation);
      const float wi = t.x * s;
      const float hi = t.y * s;
      // Centred, but never closer to the left edge than the margin.
      const float x0 = std::max(kMargin, (out.cw - wi) / 2);
      out.rects[i] = {x0, y, x0 + wi, y + hi};
      y += hi + kGap;
    }
  } else {
    std::size_t i = 0;
    bool first = true;
    while (i < n) {
      // A spread takes two pages, or one for a cover or an odd last page. Five pages with a cover
      // give 0, then 1 and 2, then 3 and 4; without one, 0 and 1, then 2 and 3, then 4.
      const std::size_t m = (first && in.cover) ? 1 : std::min<std::size_t>(2, n - i);
      float w_sum = 0;
      float h_max = 0;
      for (std::size_t j = 0; j < m; ++j) {
        const Vec2 t = turned_size(pages[i + j], in.rotation);
        w_sum += t.x * s;
        h_max = std::max(h_max, t.y * s);
      }
      float x = std::max(kMargin, (out.cw - (static_cast<float>(m - 1) * kGap + w_sum)) / 2);
      // A cover stands on the right-hand side, half a gap past the middle, where the right page of
      // a spread would be.
      if (first && in.cover) x = std::max(kMargin, out.cw / 2 + kGap / 2);
      for (std::size_t j = 0; j < m; ++j) {
        const Vec2 t = turned_size(pages[i + j], in.rotation);
        const float wj = t.x * s;
        const float hj = t.y * s;
        // The shorter page of a spread is centred against the taller one.
        const float top = y + (h_max - hj) / 2;
        out.rects[i + j] = {x, top, x + wj, top + hj};
        x += wj + kGap;
      }
      y += h_max + kGap;
      i += m;
      first = false;
    }
  }
  if (in.continuous) {
    out.shown.resize(n);
    for (std::size_t i = 0; i < n; ++i) out.shown[i] = i;
    out.top = 0;
    out.ch = n == 0 ? 0 : out.rects.back().y1 + kTopPad;
    return out;
  }
  // Nothing can be shown, and `n - 1` below would wrap.
  if (n == 0) return out;
  const std::size_t c = std::min<std::size_t>(in.page, n - 1);
  std::size_t f = c;
  bool alone = false;
  if (in.layout == PageLayout::Single) {
    alone = true;
  } else if (in.cover) {
    if (c == 0)
      alone = true;
    else
      f = (c % 2 == 1) ? c : c - 1;
  } else {
    // Without a cover, spreads start at even indices: page 3 shows 2 and 3.
    f = c - c % 2;
  }
  out.shown.push_back(f);
  if (!alone && f + 1 < n) out.shown.push_back(f + 1);
  float y0 = std::numeric_limits<float>::infinity();
  float y1 = -std::numeric_limits<float>::infinity();
  for (std::size_t p : out.shown) {
    y0 = std::min(y0, out.rects[p].y0);
    y1 = std::max(y1, out.rects[p].y1);
  }
  // `top` is where the slice starts in the column; the rectangles themselves are not moved.
  out.top = y0 - kTopPad;
  out.ch = (y1 - y0) + 2 * kTopPad;
  out.spread_y0 = y0;
  out.spread_y1 = y1;
  // One point of tolerance, so that a page fitted to the height is not found too tall through
  // rounding.
  out.spread_fits = (y1 - y0) + 2 * kTopPad <= in.ah + 1;
  return out;
}

// ---- The view's life cycle ----

DocView DocView::make(folium_engine::DocId id, const folium_render::inspect::DocInfo& info,
                      const ViewDefaults& defaults) {
  DocView view;
  view.doc = id;
  view.page_count = info.pages.size();
  view.page_heights.reserve(info.pages.size());
  for (const auto& p : info.pages) view.page_heights.push_back(p.size[1]);
  view.layout = defaults.two_up ? PageLayout::TwoUp : PageLayout::Single;
  view.continuous = defaults.continuous;
  view.highlight_fields = defaults.highlight_fields;
  switch (defaults.zoom_kind) {
    case 1:
      view.fit = Fit::Page;
      break;
    case 2:
      view.fit = Fit::Height;
      break;
    case 3:
      // An explicit zoom excludes a fit: while `fit` has a value, the view counts as following the
      // window.
      view.fit.reset();
      view.zoom = clamp_zoom(defaults.zoom);
      break;
    default:
      view.fit = Fit::Width;
  }
  return view;
}

// Builds a new state and carries over only what is named here, so a field added to the view is
// reset on replacement unless it is copied too.
void DocView::document_replaced(DocView& view, const folium_render::inspect::DocInfo& info) {
  ViewDefaults defaults;  // zoom 1, fit width, single, continuous, no highlighting
  DocView fresh = make(view.doc, info, defaults);
  fresh.zoom = view.zoom;
  fresh.fit = view.fit;
  fresh.layout = view.layout;
  fresh.view_rotation = view.view_rotation;
  fresh.page = view.page;
  fresh.organize_grid = view.organize_grid;
  fresh.scrolling.scrolled_once = view.scrolling.scrolled_once;
  fresh.highlight_fields = view.highlight_fields;
  fresh.first_page_alone = view.first_page_alone;
  fresh.drawn.viewport = view.drawn.viewport;
  fresh.drawn.viewport_width = view.drawn.viewport_width;
  fresh.drawn.viewport_height = view.drawn.viewport_height;
  fresh.history = std::move(view.history);
  // The find stays open with its query; its matches come back as the pages' text does.
  fresh.find = std::move(view.find);
  if (fresh.find) {
    fresh.find->matches.clear();
    fresh.find->current.reset();
  }
  fresh.render.textures = std::move(view.render.textures);
  fresh.render.thumbs = std::move(view.render.thumbs);
  fresh.continuous = true;
  view = std::move(fresh);
  // Must come after the move: the page number carried over may lie beyond the new end, and this
  // call limits it and marks all pages as changed.
  view.document_changed(info);
}

void DocView::document_changed(const folium_render::inspect::DocInfo& info) {
  invalidate_content();
  // The flag covers the whole document, so the lists of single changes are emptied.
  render.all_changed = true;
  render.changed_pages.clear();
  render.changed_values.clear();
  page_count = info.pages.size();
  page_heights.clear();
  for (const auto& p : info.pages) page_heights.push_back(p.size[1]);
  // The empty case is apart because `page_count - 1` would wrap.
  page = page_count == 0 ? 0 : std::min<std::uint64_t>(page, page_count - 1);
  page_box_text = std::to_string(page + 1);
  std::erase_if(selected_pages, [this](std::uint64_t p) { return p >= page_count; });
  if (page_anchor && *page_anchor >= page_count) page_anchor.reset();
  // Hook: an added-content item being placed beyond the last page is cancelled here.
  scrolling.scroll_to.reset();
  // Pending scrolls and anchors were made for the old page layout.
  scrolling.scroll_target.reset();
  scrolling.zoom_anchor.reset();
  // Hooks: the destination request, the one-shot view request and the pages panel's
  // pending list are cleared here once they exist.
}

void DocView::set_display(PageLayout new_layout, bool new_continuous) {
  if (new_layout != layout) {
    layout = new_layout;
    // Changing the arrangement moves the page rectangles, so the view is sent back to the top of
    // the current page.
    scrolling.scroll_to = ScrollTo{page, 0};
  }
  if (new_continuous != continuous) {
    continuous = new_continuous;
    scrolling.scroll_to = ScrollTo{page, 0};
  }
}

// ---- Zoom ----

void DocView::zoom_at(float factor, float anchor_x, float anchor_y) {
  if (!std::isfinite(factor) || !std::isfinite(anchor_x) || !std::isfinite(anchor_y)) return;
  const float z = clamp_zoom(factor);
  // While a fit is active, an equal zoom still goes on, because choosing a zoom must end the fit.
  if (z == zoom && !fit) return;
  if (!drawn.page_rects.empty()) {
    const std::pair<std::uint64_t, Rect>* best = nullptr;
    float best_d = std::numeric_limits<float>::infinity();
    for (const auto& entry : drawn.page_rects) {
      const Rect& r = entry.second;
      if (!proper(r)) continue;
      // Distance to the rectangle on each axis, 0 within its extent. An anchor in a gap thus picks
      // the nearest page, and the first one drawn wins a tie.
      const float dx = std::max({r.x0 - anchor_x, 0.0f, anchor_x - r.x1});
      const float dy = std::max({r.y0 - anchor_y, 0.0f, anchor_y - r.y1});
      const float d = dx * dx + dy * dy;
      if (best == nullptr || d < best_d) {
        best = &entry;
        best_d = d;
      }
    }
    zoom = z;
    fit.reset();
    if (best != nullptr) {
      const Rect& r = best->second;
      // Records a spot on the page and its place in the viewport, so it can be kept still across
      // the new layout. With a page from x 100 to 500, a viewport starting at 50 and the anchor at
      // 200, that is fraction 0.25 at offset 150.
      scrolling.zoom_anchor =
          ZoomAnchor{best->first,
                     {(anchor_x - r.x0) / (r.x1 - r.x0), (anchor_y - r.y0) / (r.y1 - r.y0)},
                     {anchor_x - drawn.viewport.x0, anchor_y - drawn.viewport.y0}};
    } else {
      scrolling.scroll_to = ScrollTo{page, 0};
    }
    return;
  }
  zoom = z;
  fit.reset();
  // With no drawn pages there is nothing to anchor to, so only the current page is kept.
  scrolling.scroll_to = ScrollTo{page, 0};
}

void DocView::set_zoom(float factor) {
  const float w = drawn.viewport.x1 - drawn.viewport.x0;
  const float h = drawn.viewport.y1 - drawn.viewport.y0;
  // Zooms about the middle of the viewport. Until a viewport has been recorded, the origin stands
  // in.
  if (w > 0 && h > 0)
    zoom_at(factor, (drawn.viewport.x0 + drawn.viewport.x1) / 2, (drawn.viewport.y0 + drawn.viewport.y1) / 2);
  else
    zoom_at(factor, 0, 0);
}

void DocView::zoom_step(bool up) {
  std::optional<float> next;
  if (up) {
    // The one per cent margin skips a step the zoom is already practically on: from 0.995, up goes
    // to 1.25, not 1.00. Beyond the last step nothing happens.
    const float c = zoom * 1.01f;
    for (float v : kLadder)
      if (v > c) {
        next = v;
        break;
      }
  } else {
    const float c = zoom * 0.99f;
    for (float v : kLadder)
      if (v < c) next = v;
  }
  if (next) set_zoom(*next);
}

// Zooms so that the marquee fills the viewport. The page is the one under the marquee's centre;
// with none there, the call does nothing.
void DocView::zoom_to_rect(Rect marquee) {
  if (drawn.page_rects.empty()) return;
  const Vec2 c{(marquee.x0 + marquee.x1) / 2, (marquee.y0 + marquee.y1) / 2};
  const std::pair<std::uint64_t, Rect>* hit = nullptr;
  for (const auto& entry : drawn.page_rects) {
    const Rect& r = entry.second;
    if (on_rect(r, c)) {
      hit = &entry;
      break;
    }
  }
  if (hit == nullptr) return;
  const Rect& r = hit->second;
  const auto frac = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
  fit.reset();
  // Ties the marquee's centre on the page to the middle of the viewport.
  scrolling.zoom_anchor = ZoomAnchor{hit->first,
                           {frac((c.x - r.x0) / (r.x1 - r.x0)), frac((c.y - r.y0) / (r.y1 - r.y0))},
                           {(drawn.viewport.x1 - drawn.viewport.x0) / 2, (drawn.viewport.y1 - drawn.viewport.y0) / 2}};
  // Sides under one point count as one, which also covers a marquee whose corners are reversed.
  const float sx = (drawn.viewport.x1 - drawn.viewport.x0) / std::max(marquee.x1 - marquee.x0, 1.0f);
  const float sy = (drawn.viewport.y1 - drawn.viewport.y0) / std::max(marquee.y1 - marquee.y0, 1.0f);
  // The smaller ratio keeps the whole marquee in view: 200 x 100 in a viewport of 1000 x 800 gives
  // 5 and 8, so the zoom grows fivefold before clamping.
  const float factor = std::isnan(sy) ? sx : std::min(sx, sy);
  zoom = clamp_zoom(zoom * factor);
}

}  // namespace folium_ui::canvas
