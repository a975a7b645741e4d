// Comment geometry on a page: the two coordinate systems, hit tests, drag previews, grab
// handles, finished drags, text box sizes and caret snapping.

#include "folium/ui/comments/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/engine/edit.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/render/text/queries.hpp"

namespace folium_ui::comments {

namespace {

using folium_render::inspect::Annotation;

// Converts between user space, where y grows upwards, and the screen, where it grows downwards,
// and answers the page tools' geometric questions on top of that. `PageCx` holds the page, its
// transform and its comments for hit tests, handle lookup and drag previews. `to_screen` and
// `to_user` must stay exact inverses, since drawings are stored in user space but measured and
// painted on screen. The remaining functions turn drawn points, text and clicks into shapes, box
// sizes and caret positions, returning nothing when the input is too small or unusable.
std::array<double, 2> inverse_step(std::array<double, 2> f, std::uint16_t angle) {
  const auto [a, b] = folium_render::inspect::unturned_fraction(f[0], f[1], angle);
  return {a, b};
}

bool is_markup(std::string_view subtype) {
  return subtype == "Highlight" || subtype == "Underline" || subtype == "StrikeOut" ||
         subtype == "Squiggly";
}

// The user-space bounding box of a quad's four points; coordinates that are not numbers
// are skipped.
Rect quad_box(const std::array<float, 8>& q) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Starts inside out so the first real coordinate sets both limits; an axis with no numbers stays
  // inverted and infinite.
  Rect r{kInf, kInf, -kInf, -kInf};
  for (std::size_t i = 0; i < 8; i += 2) {
    if (!std::isnan(q[i])) {
      r.x0 = std::min(r.x0, q[i]);
      r.x1 = std::max(r.x1, q[i]);
    }
    if (!std::isnan(q[i + 1])) {
      r.y0 = std::min(r.y0, q[i + 1]);
      r.y1 = std::max(r.y1, q[i + 1]);
    }
  }
  return r;
}

Rect user_of(const std::array<float, 4>& r) { return {r[0], r[1], r[2], r[3]}; }

Rect user_of(const UserRect& r) {
  return {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
          static_cast<float>(r[3])};
}

bool near(Rect r, Vec2 s, float by) {
  return r.x0 - by <= s.x && s.x <= r.x1 + by && r.y0 - by <= s.y && s.y <= r.y1 + by;
}

Rect ordered(float ax, float ay, float bx, float by) {
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

double distance(const UserPoint& a, const UserPoint& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

}  // namespace

}  // namespace folium_ui::comments

// The page context and grab handles the page tools share.
namespace folium_ui::canvas {

using namespace comments;

const folium_render::inspect::PageInfo* PageCx::info() const {
  // Null means no page list or a page past its end; `to_screen` and `to_user` then fall back to a
  // fixed point.
  if (pages == nullptr || page >= pages->size()) return nullptr;
  return &(*pages)[page];
}

Vec2 PageCx::to_screen(UserPoint p) const {
  const auto* pi = info();
  if (pi == nullptr) return {xform.rect.x0, xform.rect.y0};
  const auto& box = pi->visible_box;
  // Position as a fraction of the visible box, measured from its top left, hence `box[3] - p[1]`.
  // The 0.001 floors here and below keep an empty box or size from dividing by zero.
  Vec2 n{static_cast<float>((p[0] - box[0]) / std::max(box[2] - box[0], 0.001f)),
         static_cast<float>((box[3] - p[1]) / std::max(box[3] - box[1], 0.001f))};
  // The order matters: the page's own rotation, then the change from the page's size to the
  // transform's size, then the view's rotation. `to_user` undoes these three in reverse, so a
  // change here needs its mirror there.
  n = canvas::PageXform::turn(n, pi->rotation);
  n.x = n.x * pi->size[0] / std::max(xform.size.x, 0.001f);
  n.y = n.y * pi->size[1] / std::max(xform.size.y, 0.001f);
  n = canvas::PageXform::turn(n, xform.rotation);
  const Rect& r = xform.rect;
  return {r.x0 + (r.x1 - r.x0) * n.x, r.y0 + (r.y1 - r.y0) * n.y};
}

UserPoint PageCx::to_user(Vec2 s) const {
  const auto* pi = info();
  if (pi == nullptr) return {0, 0};
  const Rect& r = xform.rect;
  // With no rotation, equal sizes, a 600 by 800 visible box at the origin and a 300 by 400 screen
  // rectangle at the origin, screen (150, 100) becomes the fraction (0.5, 0.25) and then user
  // point (300, 600).
  std::array<double, 2> f{(s.x - r.x0) / std::max(r.x1 - r.x0, 0.001f),
                          (s.y - r.y0) / std::max(r.y1 - r.y0, 0.001f)};
  f = inverse_step(f, xform.rotation);
  f[0] = f[0] * xform.size.x / std::max(pi->size[0], 0.001f);
  f[1] = f[1] * xform.size.y / std::max(pi->size[1], 0.001f);
  f = inverse_step(f, pi->rotation);
  const auto& box = pi->visible_box;
  return {box[0] + (box[2] - box[0]) * f[0], box[3] - (box[3] - box[1]) * f[1]};
}

UserRect PageCx::rect_to_user(Rect r) const {
  const UserPoint a = to_user({r.x0, r.y0});
  UserPoint b = to_user({r.x1, r.y1});
  // A NaN in the second corner takes the first corner's value, giving an empty extent on that
  // axis.
  if (std::isnan(b[0])) b[0] = a[0];
  if (std::isnan(b[1])) b[1] = a[1];
  // Sorted again because the y flip and any rotation can swap which corner is the lower left.
  return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
}

std::vector<Rect> PageCx::screen_rects(const Annotation& a) const {
  std::vector<Rect> out;
  if (pages == nullptr) return out;
  // Text markup gives one rectangle per quad, so a highlight over three lines yields three boxes
  // rather than one large block.
  if (is_markup(a.subtype) && !a.quad_points.empty()) {
    for (const auto& q : a.quad_points) out.push_back(xform.user_rect(*pages, page, quad_box(q)));
  } else {
    out.push_back(xform.user_rect(*pages, page, user_of(a.rect)));
  }
  return out;
}

const Annotation* PageCx::hit(Vec2 s) const {
  if (comments_hidden || annotations == nullptr || annotations->empty() || pages == nullptr)
    return nullptr;
  constexpr float kReach = 3;
  const Annotation* found = nullptr;
  // The loop runs to the end and later matches overwrite earlier ones, so where comments overlap
  // the last in the list wins. Replies and popups are never hit.
  for (const auto& a : *annotations) {
    if (a.page != page || a.in_reply_to || a.subtype == "Popup") continue;
    if (is_markup(a.subtype) && !a.quad_points.empty()) {
      for (const auto& q : a.quad_points)
        if (near(xform.user_rect(*pages, page, quad_box(q)), s, kReach)) {
          found = &a;
          break;
        }
    } else if (near(xform.user_rect(*pages, page, user_of(a.rect)), s, kReach)) {
      found = &a;
    }
  }
  return found;
}

const Annotation* PageCx::find(std::size_t index) const {
  if (annotations == nullptr) return nullptr;
  // Applies the same page, reply and popup filters as `hit`, so an index taken from a hit is found
  // again here.
  for (const auto& a : *annotations)
    if (a.page == page && a.index == index && !a.in_reply_to && a.subtype != "Popup") return &a;
  return nullptr;
}

Rect PageCx::adjusted_rect(const Annotation& a, const Gesture* gesture,
                           std::optional<Vec2> pointer, const folium_engine::Edit* waiting) const {
  const Rect own = pages ? xform.user_rect(*pages, page, user_of(a.rect)) : xform.rect;
  // A queued edit comes before the live pointer, so a comment that was just dropped is shown at
  // its new place while the edit waits, not back at its stored rectangle.
  if (waiting != nullptr && pages != nullptr) {
    if (const auto* m = waiting->get_if<folium_engine::Edit::MoveAnnotation>();
        m && m->page == a.page && m->index == a.index) {
      // This offset is in user space, so it is added before the conversion to the screen. The
      // gesture's offset further down is in pixels and is added after it.
      const Rect u = user_of(a.rect);
      const auto dx = static_cast<float>(m->offset[0]);
      const auto dy = static_cast<float>(m->offset[1]);
      return xform.user_rect(*pages, page, {u.x0 + dx, u.y0 + dy, u.x1 + dx, u.y1 + dy});
    }
    if (const auto* r = waiting->get_if<folium_engine::Edit::ResizeAnnotation>();
        r && r->page == a.page && r->index == a.index)
      return xform.user_rect(*pages, page, user_of(r->rect));
  }
  if (!pointer || gesture == nullptr) return own;
  if (const auto* m = gesture->get<Gesture::Move>(); m && m->page == a.page && m->index == a.index) {
    const float dx = pointer->x - m->start.x;
    const float dy = pointer->y - m->start.y;
    return {own.x0 + dx, own.y0 + dy, own.x1 + dx, own.y1 + dy};
  }
  if (const auto* z = gesture->get<Gesture::Resize>();
      z && z->page == a.page && z->index == a.index) {
    const float dx = pointer->x - z->start.x;
    const float dy = pointer->y - z->start.y;
    const float hx = static_cast<float>(z->hx);
    const float hy = static_cast<float>(z->hy);
    // Proportional resizing applies to corner handles only; a side handle changes one dimension
    // even when `keep_aspect` is set.
    if (z->hx != 0 && z->hy != 0 && z->keep_aspect && std::isfinite(z->aspect) && z->aspect > 0) {
      // Both candidates are widths, one from the horizontal drag and one from the vertical drag
      // times the aspect, and the larger wins. A 100 by 50 box with aspect 2, dragged 20 right and
      // 20 down by its lower right corner, gives 120 and 140, so it becomes 140 by 70.
      const float wc = dx * hx + own.width();
      const float hc = (dy * hy + own.height()) * z->aspect;
      float s = std::isnan(hc) ? wc : std::max(wc, hc);
      // These two floors keep the width and the height, which is `s / aspect`, at 4 pixels or
      // more.
      s = std::max(s, 4.0f);
      s = std::max(s, 4.0f * z->aspect);
      // The corner opposite the handle stays fixed, and the box is rebuilt outwards from it.
      const float ax = z->hx == 1 ? own.x0 : own.x1;
      const float ay = z->hy == 1 ? own.y0 : own.y1;
      return ordered(ax, ay, ax + hx * s, ay + hy * s / z->aspect);
    }
    Rect r = own;
    // Only the edges the handle names move. An edge dragged past its opposite gives a flipped box,
    // which `ordered` puts right.
    if (z->hx == 1) r.x1 += dx;
    if (z->hx == -1) r.x0 += dx;
    if (z->hy == 1) r.y1 += dy;
    if (z->hy == -1) r.y0 += dy;
    return ordered(r.x0, r.y0, r.x1, r.y1);
  }
  return own;
}

// `r` must have its corners in order, because std::clamp is undefined when the low bound exceeds
// the high one.
Vec2 clamp_to(Rect r, Vec2 p) { return {std::clamp(p.x, r.x0, r.x1), std::clamp(p.y, r.y0, r.y1)}; }

bool resizable(const Annotation& a) {
  if (a.subtype == "FreeText") return a.intent != "FreeTextCallout";
  return a.subtype == "Ink" || a.subtype == "Stamp" || a.subtype == "Square" ||
         a.subtype == "Circle";
}

// Each part of `handle` is a sign: negative for the left or top edge, positive for the right or
// bottom, zero for the middle. On a box from (0, 0) to (100, 50), handle (1, 0) lies at (100, 25).
Vec2 handle_point(Rect r, std::pair<int, int> handle) {
  const float x = handle.first < 0 ? r.x0 : handle.first > 0 ? r.x1 : (r.x0 + r.x1) / 2;
  const float y = handle.second < 0 ? r.y0 : handle.second > 0 ? r.y1 : (r.y0 + r.y1) / 2;
  return {x, y};
}

std::optional<std::pair<int, int>> handle_at(const Annotation* selected, const PageCx& cx,
                                             Vec2 point) {
  if (selected == nullptr || !cx.may_annotate || !resizable(*selected) || cx.pages == nullptr)
    return std::nullopt;
  const Rect r = cx.xform.user_rect(*cx.pages, cx.page, user_of(selected->rect));
  for (const auto& h : kHandles) {
    const Vec2 c = handle_point(r, h);
    // The first handle within reach is returned, so on a tiny comment whose handles crowd together
    // the order of `kHandles` decides.
    if (std::hypot(c.x - point.x, c.y - point.y) <= kGrabRadius) return h;
  }
  return std::nullopt;
}

bool fill_grabs(const PageCx& cx, const Gesture* gesture,
                std::optional<std::pair<std::uint64_t, std::uint64_t>> selected,
                std::optional<Vec2> place) {
  if (!cx.tool.is(canvas::QuickTool::Kind::FillSign) || cx.comments_hidden) return false;
  if (gesture != nullptr) {
    // A move or resize already running on this page keeps the pointer wherever it goes, even off
    // the page, so the gesture can finish.
    if (const auto* m = gesture->get<Gesture::Move>(); m && m->page == cx.page) return true;
    if (const auto* r = gesture->get<Gesture::Resize>(); r && r->page == cx.page) return true;
  }
  if (!place || !cx.xform.rect.contains(*place)) return false;
  if (selected && selected->first == cx.page)
    if (const auto* a = cx.find(selected->second); a && a->fill_sign)
      if (handle_at(a, cx, *place)) return true;
  const auto* hit = cx.hit(*place);
  return hit != nullptr && hit->fill_sign;
}

UserRect text_box_rect(UserPoint top_left, std::string_view text, double font_size) {
  double widest = 0;
  std::size_t start = 0;
  // `<=` lets empty text run once and counts the empty line after a final newline; the last line
  // sets `start` past the end, which stops the loop.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const double w = folium_fonts::standard_text_width("Helvetica", text.substr(start, end - start), font_size);
    if (!std::isnan(w)) widest = std::max(widest, w);
    start = end + 1;
  }
  const double width = std::clamp(widest + 4 + 4, 40.0, 300.0);
  const std::size_t lines =
      std::max<std::size_t>(folium_fonts::wrap(text, font_size, width - 4).size(), 1);
  const double height = font_size * static_cast<double>(lines) * 1.2 + 4 + 2;
  // The top left corner is fixed and y grows upwards, so further lines extend the box downwards.
  return {top_left[0], top_left[1] - height, top_left[0] + width, top_left[1]};
}

}  // namespace folium_ui::canvas

namespace folium_ui::comments {

std::optional<std::pair<UserPoint, double>> snapped_caret(
    const folium_render::inspect::PageInfo& page, const folium_render::text::PageText& text,
    Vec2 view_point) {
  // The conversion at the end maps view units straight onto the visible box with no turning, so it
  // holds only for an unrotated page.
  if (page.rotation != 0) return std::nullopt;
  const auto i = folium_render::text::nearest(text, view_point.x, view_point.y);
  if (!i || *i >= text.size()) return std::nullopt;
  const auto& g = text.glyphs()[*i];
  // Accepts only text running left to right and nearly level. The negated comparisons also reject
  // a NaN direction.
  if (!(g.dir.x > 0) || !(std::abs(g.dir.y) <= 0.02f)) return std::nullopt;
  const float half = (g.rect.y1 - g.rect.y0) * 0.5f;
  if (!std::isfinite(half) || half <= 0) return std::nullopt;
  // The nearest glyph may still be far away, so the pointer must lie within half a glyph height of
  // its box.
  if (view_point.x < g.rect.x0 - half || view_point.x > g.rect.x1 + half ||
      view_point.y < g.rect.y0 - half || view_point.y > g.rect.y1 + half)
    return std::nullopt;
  // The side of the glyph nearer the pointer decides whether the caret goes before or after it.
  // Corners 0 and 3 are used as the left edge, 1 and 2 as the right.
  const bool left = view_point.x < (g.quad[0].x + g.quad[1].x) / 2;
  const auto base = left ? g.quad[0] : g.quad[1];
  const auto top = left ? g.quad[3] : g.quad[2];
  const float dx = top.x - base.x;
  const float dy = top.y - base.y;
  const float len = std::hypot(dx, dy);
  if (!std::isfinite(len) || len <= 0) return std::nullopt;
  // The foot lies a fifth of the way up the glyph's edge and the caret is half the edge long,
  // within 4 to 36. For an edge 20 long that is 4 up from the base and 10 high.
  const double fx = base.x + 0.2 * dx;
  const double fy = base.y + 0.2 * dy;
  const double h = std::clamp(static_cast<double>(len) * 0.5, 4.0, 36.0);
  const auto& box = page.visible_box;
  const double w = std::max(static_cast<double>(page.size[0]), 0.001);
  const double ht = std::max(static_cast<double>(page.size[1]), 0.001);
  const UserPoint foot{box[0] + (box[2] - box[0]) * fx / w, box[3] - (box[3] - box[1]) * fy / ht};
  // A length, so it is scaled by the vertical ratio alone, without the flip and offset the foot
  // needs.
  const double height = h * (box[3] - box[1]) / ht;
  if (!std::isfinite(height) || height <= 0) return std::nullopt;
  return std::pair{foot, height};
}

std::optional<folium_annot::Shape> drawn_shape(CommentTool tool,
                                               const std::vector<UserPoint>& points) {
  using C = CommentTool;
  namespace s = folium_annot::shapes;
  // `front` and `back` below need at least one point.
  if (points.empty()) return std::nullopt;
  const UserPoint p = points.front();
  const UserPoint q = points.back();
  switch (tool) {
    case C::Ink:
      if (points.size() < 2) return std::nullopt;
      return folium_annot::Shape{s::Ink{{points}}};
    case C::Line:
    case C::Arrow: {
      // Written as a negated `>=` so that a NaN distance is rejected along with a drag shorter
      // than 2; the box test below does the same.
      if (!(distance(p, q) >= 2)) return std::nullopt;
      s::Line line;
      line.from = p;
      line.to = q;
      if (tool == C::Arrow) line.end = folium_annot::LineEnding::OpenArrow;
      return folium_annot::Shape{line};
    }
    case C::Square:
    case C::Circle: {
      // The drag may run in any direction: from (10, 50) to (40, 20) gives the box 10, 20, 40, 50.
      const folium_annot::Rect box{std::min(p[0], q[0]), std::min(p[1], q[1]),
                                   std::max(p[0], q[0]), std::max(p[1], q[1])};
      if (!(box[2] - box[0] >= 2) || !(box[3] - box[1] >= 2)) return std::nullopt;
      if (tool == C::Square) return folium_annot::Shape{s::Rectangle{box}};
      return folium_annot::Shape{s::Oval{box}};
    }
    case C::Polygon:
    case C::Cloud:
      if (points.size() < 3) return std::nullopt;
      return folium_annot::Shape{s::Polygon{tool == C::Cloud, points}};
    case C::Polyline: {
      if (points.size() < 2) return std::nullopt;
      s::PolyLine line;
      line.points = points;
      return folium_annot::Shape{line};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace folium_ui::comments
