/*
 * Runs the drag that marks a rectangular area of a page, and tells whether a point lies on a
 * page's text. A press off the text stores the drag in the tool state, later frames paint it, and
 * the frame that ends it leaves a pending markup in user space. The drag's result is true on
 * frames where it used the pointer.
 */
#include "folium/ui/canvas/marks.hpp"

#include <algorithm>
#include <cmath>

#include "folium/ui/page_pointer.hpp"
#include "folium/ui/doc_view.hpp"
#include "loom/ui/gui/cursor_images.hpp"

namespace folium_ui::canvas {

namespace {

constexpr float kSmallest = 3.0f;  // a thinner rectangle marks nothing

}  // namespace

// Glyph rectangles are compared in view space, edges included, so the point is converted first; a
// page without a text layer counts as having no text.
bool point_on_text(const PageXform& xf, const folium_render::text::PageText* text, Vec2 point) {
  if (text == nullptr) return false;
  const Vec2 v = xf.screen_to_view(point);
  for (const auto& g : text->glyphs())
    if (v.x >= g.rect.x0 && v.x <= g.rect.x1 && v.y >= g.rect.y0 && v.y <= g.rect.y1) return true;
  return false;
}

namespace {

constexpr loom_ui::gui::Color kAreaFill{27, 4, 4, 31};
constexpr loom_ui::gui::Color kAreaStroke{227, 34, 34, 255};
constexpr float kAreaStrokeWidth = 1.5f;

// The rectangle of a running area drag, stroked inside its edge (Dear ImGui centres its
// stroke half a point inside what it is given).
void paint_area(loom_ui::gui::Painter painter, Vec2 a, Vec2 b) {
  const Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  painter.rect_filled(r, kAreaFill);
  const float in = kAreaStrokeWidth / 2 - 0.5f;
  painter.rect_stroke({r.x0 + in, r.y0 + in, r.x1 - in, r.y1 - in}, kAreaStroke, kAreaStrokeWidth);
}

}  // namespace

bool area_marks(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view) {
  if (!area_drag_applies(in) || in.pages == nullptr || turn.page >= in.pages->size()) return false;
  auto& ctx = ui.ctx();
  ToolState& state = tool_state(ctx, view);
  const auto& input = ctx.frame_input();
  const auto& r = *turn.response;
  const Rect page_rect = turn.xform.rect;
  const Vec2 pointer = input.mouse;
  const bool pointer_ok = input.mouse_known && known_point(pointer);
  // A running drag is handled before the test that the pointer is over the page, so it goes on,
  // and can end, outside the page.
  if (state.area_drag && state.area_drag->first == turn.page) {
    if (!r.drag_stopped && input.buttons[0]) {
      if (pointer_ok) paint_area(ui.painter(), state.area_drag->second, pointer);
      return true;
    }
    const Vec2 start = state.area_drag->second;
    const Vec2 end = pointer_ok ? pointer : start;
    // Cleared before the size test, so that a rectangle too small to mark doesn't leave the drag
    // running.
    state.area_drag.reset();
    Rect sel{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
             std::max(start.y, end.y)};
    sel = sel.intersect(page_rect);
    if (sel.width() < kSmallest || sel.height() < kSmallest) return true;
    const auto& info = (*in.pages)[turn.page];
    const auto a = screen_to_user(turn.xform, info, {sel.x0, sel.y0});
    const auto b = screen_to_user(turn.xform, info, {sel.x1, sel.y1});
    const double x0 = std::min(a.first, b.first), x1 = std::max(a.first, b.first);
    const double y0 = std::min(a.second, b.second), y1 = std::max(a.second, b.second);
    // The corners go top left, top right, bottom left, bottom right, with y1 as the top: x 10 to
    // 50 and y 20 to 40 give 10,40, 50,40, 10,20, 50,20.
    state.pending_markup = PendingMarkup{turn.page, {{x0, y1, x1, y1, x0, y0, x1, y0}}};
    return true;
  }
  if (!pointer_ok || !on_rect(page_rect, pointer)) return false;
  const folium_render::text::PageText* text = view.text_layer(turn.page);
  if (!point_on_text(turn.xform, text, pointer))
    loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::Crosshair);
  if (!r.drag_started) return false;
  const Vec2 start = ctx.drag() ? ctx.drag()->origin : pointer;
  // The press point decides, not the present pointer, so a drag begun on text is left to other
  // handling.
  if (point_on_text(turn.xform, text, start)) return false;
  state.area_drag = std::pair{static_cast<std::uint64_t>(turn.page), start};
  return true;
}

}  // namespace folium_ui::canvas
