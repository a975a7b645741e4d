#include "folium/ui/canvas/crop.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "folium/ui/page_pointer.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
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

// Where the pointer is over one page of a rectangle tool.
struct PagePointer {
  Rect page_rect;
  Vec2 pointer;
  bool pointer_ok = false;
  bool over = false;
};

PagePointer page_pointer(const loom_ui::gui::FrameInput& input, const PageTurn& turn) {
  PagePointer p{turn.xform.rect, input.mouse};
  p.pointer_ok = input.mouse_known && known_point(p.pointer);
  p.over = p.pointer_ok && on_rect(p.page_rect, p.pointer);
  return p;
}

// A page box (x0, y0, x1, y1, ordered) in user space.
using UserBox = std::array<double, 4>;

// Follows a rectangle dragged on `turn`'s page, its start kept in `drag`: while the button
// is held `paint` shows it; once released, `done` gets its user-space box when it is at
// least kSmallest on each side. True when the page's pointer was used.
template <class Paint>
bool rectangle_drag(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                    std::optional<std::pair<std::uint64_t, Vec2>>& drag, const PagePointer& at,
                    Paint&& paint, std::optional<UserBox>& done);

}  // namespace

std::pair<double, double> to_user(const PageXform& xf,
                                  const std::vector<folium_render::inspect::PageInfo>& pages,
                                  std::size_t page, Vec2 point) {
  return screen_to_user(xf, pages[page], point);
}

namespace {

template <class Paint>
bool rectangle_drag(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                    std::optional<std::pair<std::uint64_t, Vec2>>& drag, const PagePointer& at,
                    Paint&& paint, std::optional<UserBox>& done) {
  auto& ctx = ui.ctx();
  const auto& r = *turn.response;
  if (drag && drag->first == turn.page) {
    const Vec2 start = drag->second;
    if (!r.drag_stopped && ctx.frame_input().buttons[0]) {
      if (at.pointer_ok) paint(between(start, clamped(at.pointer, at.page_rect)));
      return true;
    }
    drag.reset();
    const Rect sel = between(start, clamped(at.pointer_ok ? at.pointer : start, at.page_rect));
    if (sel.width() < kSmallest || sel.height() < kSmallest) return true;
    const auto a = to_user(turn.xform, *in.pages, turn.page, {sel.x0, sel.y0});
    const auto b = to_user(turn.xform, *in.pages, turn.page, {sel.x1, sel.y1});
    done = UserBox{std::min(a.first, b.first), std::min(a.second, b.second),
                   std::max(a.first, b.first), std::max(a.second, b.second)};
    return true;
  }
  if (!r.drag_started) return at.over;
  const Vec2 start = ctx.drag() ? ctx.drag()->origin : at.pointer;
  if (!known_point(start) || !on_rect(at.page_rect, start)) return false;
  drag = std::pair{static_cast<std::uint64_t>(turn.page), start};
  return true;
}

}  // namespace

bool crop_page(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view) {
  if (!in.tool.is(QuickTool::Kind::Crop) || in.pages == nullptr || turn.page >= in.pages->size())
    return false;
  auto& ctx = ui.ctx();
  ToolState& state = tool_state(ctx, view);
  const auto& r = *turn.response;
  const PagePointer at = page_pointer(ctx.frame_input(), turn);
  const bool over = at.over;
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
  std::optional<UserBox> box;
  const bool used = rectangle_drag(
      ui, in, turn, state.crop_drag, at,
      [&](const Rect& sel) { paint_selection(ui.painter(), at.page_rect, sel); }, box);
  if (box) {
    using Edit = folium_engine::Edit;
    view.queued_edit = Edit{Edit::SetPageBox{
        {turn.page},
        Edit::BoxKind::CropBox,
        {folium_engine::Rect{(*box)[0], (*box)[1], (*box)[2], (*box)[3]}}}};
  }
  return used;
}

bool sign_area_page(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view) {
  if (!in.tool.is(QuickTool::Kind::SignArea) || in.pages == nullptr || turn.page >= in.pages->size())
    return false;
  auto& ctx = ui.ctx();
  ToolState& state = tool_state(ctx, view);
  const PagePointer at = page_pointer(ctx.frame_input(), turn);
  if (at.over) loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::Crosshair);
  std::optional<UserBox> box;
  const bool used = rectangle_drag(
      ui, in, turn, state.sign_drag, at,
      [&](const Rect& sel) { ui.painter().rect_stroke(sel, kOutline, 1); }, box);
  if (box) state.sign_area_request = ToolState::SignArea{turn.page, *box, in.tool.certify};
  return used;
}

bool marquee_page(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view) {
  if (!in.tool.is(QuickTool::Kind::MarqueeZoom) && !in.tool.is(QuickTool::Kind::Snapshot)) return false;
  auto& ctx = ui.ctx();
  ToolState& state = tool_state(ctx, view);
  const auto& r = *turn.response;
  const PagePointer at = page_pointer(ctx.frame_input(), turn);
  if (at.over) loom_ui::gui::set_shape(ctx, loom_ui::gui::Shape::Crosshair);
  const auto pick = [&](const Rect& sel) {
    const Vec2 a = turn.xform.screen_to_view({sel.x0, sel.y0});
    const Vec2 b = turn.xform.screen_to_view({sel.x1, sel.y1});
    state.marquee_pick = ToolState::MarqueePick{
        sel, turn.page,
        {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}};
  };
  auto& drag = state.marquee_drag;
  if (drag && drag->first == turn.page) {
    const Vec2 start = drag->second;
    if (!r.drag_stopped && ctx.frame_input().buttons[0]) {
      if (at.pointer_ok)
        ui.painter().rect_stroke(between(start, clamped(at.pointer, at.page_rect)), kOutline, 1);
      return true;
    }
    drag.reset();
    pick(between(start, clamped(at.pointer_ok ? at.pointer : start, at.page_rect)));
    return true;
  }
  if (r.drag_started) {
    const Vec2 start = ctx.drag() ? ctx.drag()->origin : at.pointer;
    if (!known_point(start) || !on_rect(at.page_rect, start)) return false;
    drag = std::pair{static_cast<std::uint64_t>(turn.page), start};
    return true;
  }
  if (r.clicked && at.over) {
    pick({at.pointer.x, at.pointer.y, at.pointer.x, at.pointer.y});
    return true;
  }
  return at.over;
}

}  // namespace folium_ui::canvas::crop
