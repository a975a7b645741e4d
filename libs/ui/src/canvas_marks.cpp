/*
 * Lets the user drag out a rectangle on a page away from its text and turns it into a pending
 * markup. area_marks is called for a page's turn and keeps the drag's page and start point in the
 * tool state between frames; its result tells whether it took the input. A drag that starts on a
 * glyph is refused.
 */
#include "folium/ui/canvas_marks.hpp"

#include <algorithm>
#include <cmath>

#include "folium/ui/opening.hpp"
#include "loom/ui/gui/cursor_images.hpp"

namespace folium_ui::canvas {

namespace {

constexpr float kSmallest = 3.0f;  // a thinner rectangle marks nothing

bool inside(Rect r, Vec2 p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

bool valid(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y) && p.x > -1e29f; }

}  // namespace

// Glyph rectangles are in view space, so the screen point is converted first. Edges count as
// inside, and a page without text gives false.
bool point_on_text(const PageXform& xf, const folium_render::text::PageText* text, Vec2 point) {
  if (text == nullptr) return false;
  const Vec2 v = xf.screen_to_view(point);
  for (const auto& g : text->glyphs())
    if (v.x >= g.rect.x0 && v.x <= g.rect.x1 && v.y >= g.rect.y0 && v.y <= g.rect.y1) return true;
  return false;
}

bool area_marks(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view) {
  if (!area_drag_applies(in) || in.pages == nullptr || turn.page >= in.pages->size()) return false;
  auto& ctx = ui.ctx();
  ToolState& state = tool_state(ctx, view);
  const auto& input = ctx.frame_input();
  const auto& r = *turn.response;
  const Rect page_rect = turn.xform.rect;
  const Vec2 pointer = input.mouse;
  const bool pointer_ok = input.mouse_known && valid(pointer);
  // A running drag is handled before the test that the pointer is on the page, so it goes on and
  // can finish outside it.
  if (state.area_drag && state.area_drag->first == turn.page) {
    if (!r.drag_stopped && input.buttons[0]) return true;
    const Vec2 start = state.area_drag->second;
    // Without a usable pointer the rectangle shrinks to nothing and is dropped below as too small.
    const Vec2 end = pointer_ok ? pointer : start;
    state.area_drag.reset();
    Rect sel{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
             std::max(start.y, end.y)};
    sel = sel.intersect(page_rect);
    if (sel.width() < kSmallest || sel.height() < kSmallest) return true;
    const auto& info = (*in.pages)[turn.page];
    const auto a = screen_to_user(turn.xform, info, {sel.x0, sel.y0});
    const auto b = screen_to_user(turn.xform, info, {sel.x1, sel.y1});
    // Conversion to user space may swap the order of the corners, so they are sorted again.
    // Corners (100, 700) and (300, 650) give the quad 100,700 300,700 100,650 300,650: the larger
    // y first, left before right.
    const double x0 = std::min(a.first, b.first), x1 = std::max(a.first, b.first);
    const double y0 = std::min(a.second, b.second), y1 = std::max(a.second, b.second);
    state.pending_markup = PendingMarkup{turn.page, {{x0, y1, x1, y1, x0, y0, x1, y0}}};
    return true;
  }
  if (!pointer_ok || !inside(page_rect, pointer)) return false;
  const folium_render::text::PageText* text = nullptr;
  if (auto it = view.text_layers.find(turn.page); it != view.text_layers.end() && it->second)
    text = it->second.get();
  if (!point_on_text(turn.xform, text, pointer))
    loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::Crosshair);
  if (!r.drag_started) return false;
  // The drag's origin decides, not the current pointer, which may have moved off the text or onto
  // it by now.
  const Vec2 start = ctx.drag() ? ctx.drag()->origin : pointer;
  if (point_on_text(turn.xform, text, start)) return false;
  state.area_drag = std::pair{static_cast<std::uint64_t>(turn.page), start};
  return true;
}

}  // namespace folium_ui::canvas
