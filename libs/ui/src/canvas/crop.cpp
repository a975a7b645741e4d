#include "folium/ui/canvas/crop.hpp"

#include <algorithm>

#include "canvas/pointer.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/canvas/doc_view.hpp"
#include "loom/ui/gui/cursor_images.hpp"

namespace folium_ui::canvas::crop {
namespace {

constexpr float kSmallest = 4.0f;  // a selection thinner than this crops nothing
constexpr loom_ui::gui::Color kShade{0, 0, 0, 70};
constexpr loom_ui::gui::Color kOutline{20, 115, 230, 255};

Vec2 clamped(Vec2 p, const Rect& r) {
  return {std::clamp(p.x, r.x0, r.x1), std::clamp(p.y, r.y0, r.y1)};
}

Rect between(Vec2 a, Vec2 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The page outside the selection darkened in four bands (above and below at full width,
// then left and right of it), and the selection's outline.
void paint_selection(loom_ui::gui::Painter painter, const Rect& page, const Rect& sel) {
  painter.rect_filled({page.x0, page.y0, page.x1, sel.y0}, kShade);
  painter.rect_filled({page.x0, sel.y1, page.x1, page.y1}, kShade);
  painter.rect_filled({page.x0, sel.y0, sel.x0, sel.y1}, kShade);
  painter.rect_filled({sel.x1, sel.y0, page.x1, sel.y1}, kShade);
  painter.rect_stroke(sel, kOutline, 1);
}

}  // namespace

std::pair<double, double> to_user(const PageXform& xf,
                                  const std::vector<folium_render::inspect::PageInfo>& pages,
                                  std::size_t page, Vec2 point) {
  return screen_to_user(xf, pages[page], point);
}

bool crop_page(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view) {
  if (!in.tool.is(QuickTool::Kind::Crop) || in.pages == nullptr || turn.page >= in.pages->size())
    return false;
  auto& ctx = ui.ctx();
  ToolState& state = tool_state(ctx, view);
  const auto& input = ctx.frame_input();
  const auto& r = *turn.response;
  const Rect page_rect = turn.xform.rect;
  const Vec2 pointer = input.mouse;
  const bool pointer_ok = input.mouse_known && known_point(pointer);
  const bool over = pointer_ok && on_rect(page_rect, pointer);
  if (!in.permissions.may_change_pages) {
    if (over) loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::NotAllowed);
    return over;
  }
  if (over) loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::Crosshair);
  if (r.double_clicked && over) {
    view.page = turn.page;
    state.page_boxes_wanted = true;
    return true;
  }
  if (state.crop_drag && state.crop_drag->first == turn.page) {
    const Vec2 start = state.crop_drag->second;
    if (!r.drag_stopped && input.buttons[0]) {
      if (pointer_ok)
        paint_selection(ui.painter(), page_rect, between(start, clamped(pointer, page_rect)));
      return true;
    }
    state.crop_drag.reset();
    const Rect sel = between(start, clamped(pointer_ok ? pointer : start, page_rect));
    if (sel.width() < kSmallest || sel.height() < kSmallest) return true;
    const auto a = to_user(turn.xform, *in.pages, turn.page, {sel.x0, sel.y0});
    const auto b = to_user(turn.xform, *in.pages, turn.page, {sel.x1, sel.y1});
    using Edit = folium_engine::Edit;
    view.queued_edit = Edit{Edit::SetPageBox{
        {turn.page},
        Edit::BoxKind::CropBox,
        {folium_engine::Rect{std::min(a.first, b.first), std::min(a.second, b.second),
                             std::max(a.first, b.first), std::max(a.second, b.second)}}}};
    return true;
  }
  if (!r.drag_started) return over;
  const Vec2 start = ctx.drag() ? ctx.drag()->origin : pointer;
  if (!known_point(start) || !on_rect(page_rect, start)) return false;
  state.crop_drag = std::pair{static_cast<std::uint64_t>(turn.page), start};
  return true;
}

bool sign_area_page(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view) {
  if (!in.tool.is(QuickTool::Kind::SignArea) || in.pages == nullptr || turn.page >= in.pages->size())
    return false;
  auto& ctx = ui.ctx();
  ToolState& state = tool_state(ctx, view);
  const auto& input = ctx.frame_input();
  const auto& r = *turn.response;
  const Rect page_rect = turn.xform.rect;
  const Vec2 pointer = input.mouse;
  const bool pointer_ok = input.mouse_known && known_point(pointer);
  const bool over = pointer_ok && on_rect(page_rect, pointer);
  if (over) loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::Crosshair);
  if (state.sign_drag && state.sign_drag->first == turn.page) {
    const Vec2 start = state.sign_drag->second;
    if (!r.drag_stopped && input.buttons[0]) {
      if (pointer_ok) ui.painter().rect_stroke(between(start, clamped(pointer, page_rect)), kOutline, 1);
      return true;
    }
    state.sign_drag.reset();
    const Rect sel = between(start, clamped(pointer_ok ? pointer : start, page_rect));
    if (sel.width() < kSmallest || sel.height() < kSmallest) return true;
    const auto a = to_user(turn.xform, *in.pages, turn.page, {sel.x0, sel.y0});
    const auto b = to_user(turn.xform, *in.pages, turn.page, {sel.x1, sel.y1});
    state.sign_area_request = ToolState::SignArea{
        turn.page,
        {std::min(a.first, b.first), std::min(a.second, b.second), std::max(a.first, b.first),
         std::max(a.second, b.second)},
        in.tool.certify};
    return true;
  }
  if (!r.drag_started) return over;
  const Vec2 start = ctx.drag() ? ctx.drag()->origin : pointer;
  if (!known_point(start) || !on_rect(page_rect, start)) return false;
  state.sign_drag = std::pair{static_cast<std::uint64_t>(turn.page), start};
  return true;
}

}  // namespace folium_ui::canvas::crop
