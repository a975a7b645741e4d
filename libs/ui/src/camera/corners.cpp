// The paper's four corners on a camera page: laid out inside the page, picked within 12 px
// and dragged within the page; painted as the page dimmed around them, their outline and
// white handles.

#include <algorithm>
#include <cmath>

#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/camera/capture.hpp"

namespace folium_ui::camera_ui {

namespace {

using loom_ui::gui::Color;
using loom_ui::gui::Cursor;
using canvas::QuickTool;

constexpr float kGrab = 12;
constexpr Color kBlue{20, 115, 230, 255};
constexpr Color kDim{0, 0, 0, 70};

bool inside(Rect r, Vec2 p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// Sets the corners in by 5% of each side: a 600 by 800 page gives (30, 40), (570, 40), (570, 760)
// and (30, 760). They go round the page in order, which the overlay relies on to join neighbours.
CameraCorners laid_out(std::uint64_t page, Vec2 size) {
  CameraCorners c;
  c.state = CameraCorners::State::Idle;
  c.page = page;
  const float dx = 0.05f * size.x, dy = 0.05f * size.y;
  c.corners = {Vec2{dx, dy}, Vec2{size.x - dx, dy}, Vec2{size.x - dx, size.y - dy},
               Vec2{dx, size.y - dy}};
  return c;
}

// Turns the corner into a fraction of the page before rotating and placing it, so zoom does not
// matter. The lower bound keeps a page of zero size from dividing by zero.
Vec2 on_screen(const PageXform& xform, Vec2 corner) {
  const Vec2 f{corner.x / std::max(xform.size.x, 0.001f), corner.y / std::max(xform.size.y, 0.001f)};
  return xform.place(PageXform::turn(f, xform.rotation));
}

Vec2 from_screen(const PageXform& xform, Vec2 point) {
  const Vec2 v = xform.screen_to_view(point);
  // Clamping keeps a corner on the page's edge while the pointer is dragged beyond it.
  return {std::clamp(v.x, 0.0f, xform.size.x), std::clamp(v.y, 0.0f, xform.size.y)};
}

std::optional<std::uint8_t> grabbed(const PageXform& xform, const CameraCorners& corners, Vec2 point) {
  std::optional<std::uint8_t> best;
  float nearest = kGrab;
  for (std::uint8_t i = 0; i < 4; ++i) {
    const float d = distance(on_screen(xform, corners.corners[i]), point);
    // A distance of exactly 12 still counts for the first match; after that only a nearer corner
    // wins, so of two equally near the lower index is kept.
    if (d <= kGrab && (!best || d < nearest)) {
      best = i;
      nearest = d;
    }
  }
  return best;
}

Corners to_user(const folium_render::inspect::PageInfo& page, const std::array<Vec2, 4>& corners) {
  Corners out{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto [x, y] = page.view_to_user(corners[i].x, corners[i].y);
    out[i] = {x, y};
  }
  return out;
}

// Goes from user space, where y grows upwards, to the view, where it grows downwards, hence the
// subtraction from box[3]. In a box of 0, 0, 600, 800 the point (150, 600) gives u 0.25 and v
// 0.25, which are then turned with the page and scaled to its size.
std::array<Vec2, 4> from_user(const folium_render::inspect::PageInfo& page, const Corners& corners) {
  const auto& box = page.visible_box;
  const double w = std::max(static_cast<double>(box[2]) - box[0], 0.001);
  const double h = std::max(static_cast<double>(box[3]) - box[1], 0.001);
  std::array<Vec2, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto u = static_cast<float>((corners[i].x - box[0]) / w);
    const auto v = static_cast<float>((box[3] - corners[i].y) / h);
    const auto [a, b] = folium_render::inspect::turned_fraction(u, v, page.rotation);
    out[i] = {a * page.size[0], b * page.size[1]};
  }
  return out;
}

// Returns true when the corners used the pointer in this frame. It does nothing once the page is
// enhanced, because the corners then no longer have a use.
bool corners_step(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, const DocView& view) {
  if (!in.tool.is(QuickTool::Kind::EnhanceCamera) || in.camera == nullptr || in.camera->page ||
      turn.response == nullptr)
    return false;
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  const Rect page = turn.xform.rect;
  const bool pointer_ok = input.mouse_known && std::isfinite(input.mouse.x) && input.mouse.x > -1e29f;
  const bool over = pointer_ok && inside(page, input.mouse);
  if (!in.permissions.may_modify) {
    if (over) ctx.set_cursor(Cursor::NotAllowed);
    return false;
  }
  CameraCorners& cc = in.camera->corners;
  using State = CameraCorners::State;
  // The current page gets starting corners at once, so there is something to drag while detection
  // runs or if it finds nothing.
  if (cc.state == State::Unset && turn.page == view.page) cc = laid_out(turn.page, turn.xform.size);
  const loom_ui::gui::Response& r = *turn.response;
  bool used = false;
  // By the time a drag is recognised the pointer may have left the handle, so the corner is picked
  // from where the button went down.
  const Vec2 press = r.drag_started && ctx.drag() ? ctx.drag()->origin : input.mouse;
  if ((r.drag_started || r.clicked) && pointer_ok && inside(page, press)) {
    // A press on another page moves the corners there with a fresh layout, since positions from
    // the old page mean nothing on the new one.
    if (cc.state == State::Unset || cc.page != turn.page) cc = laid_out(turn.page, turn.xform.size);
    cc.state = State::Idle;
    if (r.drag_started)
      if (const auto corner = grabbed(turn.xform, cc, press)) {
        cc.state = State::Dragging;
        cc.dragged = *corner;
      }
    used = true;
  }
  const bool ours = cc.state != State::Unset && cc.page == turn.page;
  if (ours && over && cc.state != State::Dragging && grabbed(turn.xform, cc, input.mouse))
    ctx.set_cursor(Cursor::PointingHand);
  if (ours && cc.state == State::Dragging) {
    ctx.set_cursor(Cursor::Move);
    // Without a usable pointer position the corner stays where it was and the drag goes on.
    if (pointer_ok) cc.corners[cc.dragged] = from_screen(turn.xform, input.mouse);
    used = true;
  }
  // Comes after the move above, so the pointer's last position is applied before the drag ends.
  if (r.drag_stopped && cc.state == State::Dragging) cc.state = State::Idle;
  return used;
}

void corners_overlay(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                     const DocView& view) {
  (void)view;
  if (!in.tool.is(QuickTool::Kind::EnhanceCamera) || in.camera == nullptr || in.camera->page) return;
  const CameraCorners& cc = in.camera->corners;
  if (cc.state == CameraCorners::State::Unset || cc.page != turn.page) return;
  loom_ui::gui::Painter painter = ui.painter();
  std::array<Vec2, 4> at{};
  for (std::size_t i = 0; i < 4; ++i) at[i] = on_screen(turn.xform, cc.corners[i]);
  const Rect r = turn.xform.rect;
  const std::array<Vec2, 4> page{Vec2{r.x0, r.y0}, Vec2{r.x1, r.y0}, Vec2{r.x1, r.y1}, Vec2{r.x0, r.y1}};
  // The page corner nearest to the first corner starts the ring of four quadrilaterals.
  std::size_t j = 0;
  float nearest = 0;
  // Squared distances are enough for finding the smallest. On a turned page the first corner may
  // lie nearest the top right, giving j = 1.
  for (std::size_t k = 0; k < 4; ++k) {
    const float dx = page[k].x - at[0].x, dy = page[k].y - at[0].y;
    const float d = dx * dx + dy * dy;
    if (k == 0 || d < nearest) {
      nearest = d;
      j = k;
    }
  }
  for (std::size_t k = 0; k < 4; ++k) {
    // Each quadrilateral joins one side of the paper to the matching side of the page: with j = 1
    // and k = 0, corners 0 and 1 go with page corners 2 and 1. The index wraps at 4, so the last
    // one closes the ring.
    const Vec2 a = at[k], b = at[(k + 1) % 4], c = page[(j + k + 1) % 4], d = page[(j + k) % 4];
    painter.triangle_filled(a, b, c, kDim);
    painter.triangle_filled(a, c, d, kDim);
  }
  // The outline and the handles are painted after the dimming, so they are not darkened by it.
  painter.polyline(at, kBlue, 1.5f, true);
  for (const Vec2& p : at) {
    painter.circle_filled(p, 6, Color{255, 255, 255, 255}, 24);
    painter.circle_stroke(p, 6, kBlue, 2, 24);
  }
}

}  // namespace folium_ui::camera_ui
