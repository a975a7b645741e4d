#include "folium/ui/canvas/links.hpp"

#include <algorithm>

#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/link_geometry.hpp"
#include "folium/ui/page_pointer.hpp"
#include "loom/ui/gui/cursor_images.hpp"

namespace folium_ui::canvas {

namespace {

// The links' boxes as the tool shows them (premultiplied): a thin blue outline for every
// link, a stronger one with a light fill for the selected link, and the rectangle being
// drawn.
constexpr loom_ui::gui::Color kLinkBox{30, 90, 200, 200};
constexpr loom_ui::gui::Color kSelectedFill{8, 22, 50, 50};
constexpr loom_ui::gui::Color kSelectedBox{30, 90, 220, 255};
constexpr loom_ui::gui::Color kDrawnFill{6, 18, 40, 40};
constexpr loom_ui::gui::Color kDrawnBox{40, 110, 230, 255};

Rect link_box(const folium_annot::links::LinkItem& link,
              const std::vector<folium_render::inspect::PageInfo>& pages, const PageXform& xf) {
  const auto& r = link.rect;
  return xf.user_rect(pages, link.page_index,
                      Rect{static_cast<float>(r[0]), static_cast<float>(r[1]),
                           static_cast<float>(r[2]), static_cast<float>(r[3])});
}

Rect spanned(Vec2 a, Vec2 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void paint_links(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                 const ToolState& state) {
  auto painter = ui.painter();
  for (const auto& link : *in.link_items) {
    if (link.page_index != turn.page) continue;
    const Rect box = link_box(link, *in.pages, turn.xform);
    const bool selected = state.selected_link && state.selected_link->first == turn.page &&
                          state.selected_link->second == link.annot_index;
    if (selected) {
      painter.rect_filled(box, kSelectedFill);
      painter.rect_stroke(box, kSelectedBox, 2.0f);
    } else {
      painter.rect_stroke(box, kLinkBox, 1.0f);
    }
  }
}

// The end of a drawing: the rectangle from the press point to the pointer, clipped to the
// page, asks for a new link when it is at least the smallest size on both sides.
void finish_drawing(ToolState& state, const RouteInput& in, const PageTurn& turn, Vec2 end) {
  const Vec2 start = state.link_drag->second;
  state.link_drag.reset();
  const Rect sel = spanned(start, end).intersect(turn.xform.rect);
  if (sel.width() < kSmallestLink || sel.height() < kSmallestLink) return;
  const auto a = link_ui::to_user(turn.xform, *in.pages, turn.page, {sel.x0, sel.y0});
  const auto b = link_ui::to_user(turn.xform, *in.pages, turn.page, {sel.x1, sel.y1});
  if (!a || !b) return;
  state.new_link_request =
      ToolState::NewLink{turn.page,
                         {std::min(a->first, b->first), std::min(a->second, b->second),
                          std::max(a->first, b->first), std::max(a->second, b->second)}};
}

// A primary click with the tool: off a link it drops the selection; on one it selects it,
// and a second click on the same link, a double click or one soon enough, asks for its
// properties.
void primary_click(ToolState& state, const PageTurn& turn, std::optional<std::uint64_t> hit,
                   double now, bool double_click) {
  const std::uint64_t page = turn.page;
  if (!hit) {
    state.selected_link.reset();
    state.last_link_click.reset();
    return;
  }
  // The toolkit counts a double click over the whole page surface, wherever its two
  // clicks fell: it opens the link only when its first click was on the same link.
  const auto& last = state.last_link_click;
  const bool same = last && last->page == page && last->link == hit;
  state.selected_link = std::pair{page, *hit};
  if (same && (double_click || now - last->time < kLinkReclick)) {
    state.link_props_request = std::pair{page, *hit};
    state.last_link_click.reset();
    return;
  }
  state.last_link_click = ToolState::LinkClick{now, page, hit};
}

}  // namespace

std::optional<std::uint64_t> link_at(const std::vector<folium_annot::links::LinkItem>& links,
                                     const std::vector<folium_render::inspect::PageInfo>& pages,
                                     const PageXform& xf, std::size_t page, Vec2 point) {
  for (const auto& link : links) {
    if (link.page_index != page) continue;
    Rect box = link_box(link, pages, xf);
    box = {box.x0 - kLinkSlack, box.y0 - kLinkSlack, box.x1 + kLinkSlack, box.y1 + kLinkSlack};
    if (on_rect(box, point)) return link.annot_index;
  }
  return std::nullopt;
}

bool link_tool(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn, DocView& view) {
  if (!in.tool.is(QuickTool::Kind::Link) || !in.permissions.may_modify || in.pages == nullptr ||
      in.link_items == nullptr || turn.page >= in.pages->size())
    return false;
  auto& ctx = ui.ctx();
  ToolState& state = tool_state(ctx, view);
  const auto& input = ctx.frame_input();
  const auto& r = *turn.response;
  const bool pointer_ok = input.mouse_known && known_point(input.mouse);
  const Vec2 pointer = input.mouse;
  paint_links(ui, in, turn, state);
  // 1: a drawing in progress runs until the drag stops or the button is let go.
  if (state.link_drag && state.link_drag->first == turn.page) {
    if (!r.drag_stopped && input.buttons[0]) {
      if (pointer_ok) {
        const Rect band = spanned(state.link_drag->second, pointer).intersect(turn.xform.rect);
        ui.painter().rect_filled(band, kDrawnFill);
        ui.painter().rect_stroke(band, kDrawnBox, 1.5f);
      }
      return true;
    }
    finish_drawing(state, in, turn, pointer_ok ? pointer : state.link_drag->second);
    return true;
  }
  // 2: elsewhere only a pointer over the page counts.
  if (!pointer_ok || !on_rect(turn.xform.rect, pointer)) return false;
  const auto hit = link_at(*in.link_items, *in.pages, turn.xform, turn.page, pointer);
  loom_ui::gui::set_shape(ctx, hit ? loom_ui::gui::Shape::PointingHand
                                   : loom_ui::gui::Shape::Crosshair);
  // 3: a secondary click, before the primary one, marks the link for the page menu.
  if (r.secondary_clicked) {
    if (hit) {
      state.selected_link = std::pair{static_cast<std::uint64_t>(turn.page), *hit};
      state.context_link = state.selected_link;
    }
    return true;
  }
  // 4: a primary click selects or opens.
  if (r.clicked || r.double_clicked) {
    primary_click(state, turn, hit, ctx.time(), r.double_clicked);
    return true;
  }
  // 5: a drag starts a new rectangle where it was pressed.
  if (r.drag_started) {
    const Vec2 start = ctx.drag() ? ctx.drag()->origin : pointer;
    state.link_drag = std::pair{static_cast<std::uint64_t>(turn.page), start};
    return true;
  }
  // 6: otherwise only a held button counts as used.
  return input.buttons[0] || input.buttons[1] || input.buttons[2];
}

void select_link_context(loom_ui::gui::Ui& ui, const RouteInput& in, const PageTurn& turn,
                         DocView& view) {
  if (!in.tool.is(QuickTool::Kind::Select) || !in.permissions.may_modify ||
      in.pages == nullptr || in.link_items == nullptr || turn.page >= in.pages->size() ||
      !turn.response->secondary_clicked)
    return;
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  if (!input.mouse_known || !known_point(input.mouse) || !on_rect(turn.xform.rect, input.mouse))
    return;
  if (const auto hit = link_at(*in.link_items, *in.pages, turn.xform, turn.page, input.mouse))
    tool_state(ctx, view).context_link = std::pair{static_cast<std::uint64_t>(turn.page), *hit};
}

}  // namespace folium_ui::canvas
