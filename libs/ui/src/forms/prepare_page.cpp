// Preparing a form on the page: the pointer of one page (placing, selecting, the marquee,
// moving and resizing the primary widget), the boxes and handles painted over the page,
// and the mode's keys.

#include <algorithm>
#include <cmath>

#include "folium/ui/page_pointer.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/forms/prepare.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "look/modifiers.hpp"

namespace folium_ui::prepare {

namespace {

using loom_ui::gui::Color;
using loom_ui::gui::Shape;

constexpr float kSmallest = 4.0f;  // a drawn rectangle thinner than this places a default size
constexpr Color kFill{27, 52, 84, 89};
constexpr Color kGrey{90, 90, 90, 255};
constexpr Color kBlue{20, 115, 230, 255};
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};

using modifiers::kShift;
using modifiers::kControl;

Vec2 clamped(Vec2 p, const ScreenRect& r) {
  return {std::clamp(p.x, r.x0, r.x1), std::clamp(p.y, r.y0, r.y1)};
}

ScreenRect between(Vec2 a, Vec2 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool touches(const ScreenRect& a, const ScreenRect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// The widgets of one page with their screen rectangles, in field and widget order.
struct Placed {
  std::size_t field = 0;
  std::size_t widget = 0;
  ScreenRect box;
};
struct PlacedCache {
  std::uint64_t frame = 0;
  const Fields* fields = nullptr;
  std::size_t count = 0;
  ScreenRect page_rect;
  bool filled = false;
  std::vector<Placed> list;
};

// Worked out once a frame for each page and shared by its hit tests and its painting, so
// that a large form walks its fields once.
const std::vector<Placed>& placed(loom_ui::gui::Context& ctx, const PageArgs& a) {
  auto& cache = ctx.memory<PlacedCache>(loom_ui::gui::derive_id(0x7001'57a7'f1e1'd500ULL, a.page));
  const auto& r = a.xform.rect;
  const bool same_rect = cache.page_rect.x0 == r.x0 && cache.page_rect.y0 == r.y0 &&
                         cache.page_rect.x1 == r.x1 && cache.page_rect.y1 == r.y1;
  if (cache.filled && cache.frame == ctx.frame_number() && cache.fields == a.fields &&
      cache.count == a.fields->size() && same_rect)
    return cache.list;
  cache.list.clear();
  for (std::size_t f = 0; f < a.fields->size(); ++f) {
    const auto& widgets = (*a.fields)[f].widgets;
    for (std::size_t w = 0; w < widgets.size(); ++w)
      if (widgets[w].page == a.page)
        cache.list.push_back({f, w, screen_rect(a.xform, *a.pages, a.page, widgets[w].rect)});
  }
  cache.frame = ctx.frame_number();
  cache.fields = a.fields;
  cache.count = a.fields->size();
  cache.page_rect = r;
  cache.filled = true;
  return cache.list;
}

// The first widget on the page under `point`: fields in list order, widgets in theirs.
std::optional<WidgetKey> widget_at(loom_ui::gui::Context& ctx, const PageArgs& a, Vec2 point) {
  for (const auto& p : placed(ctx, a))
    if (canvas::on_rect(p.box, point)) return WidgetKey{(*a.fields)[p.field].name, p.widget};
  return std::nullopt;
}

// The primary widget's screen rectangle when it lies on this page.
std::optional<ScreenRect> primary_rect(const PageArgs& a, const PrepareView& pv) {
  if (!pv.primary) return std::nullopt;
  const auto* w = find_widget(*a.fields, *pv.primary);
  if (w == nullptr || w->page != a.page) return std::nullopt;
  return screen_rect(a.xform, *a.pages, a.page, w->rect);
}

void place(const PageArgs& a, canvas::DocView& view, PrepareView& pv, const UserRect& rect,
           PageFlags& flags) {
  const folium_forms::Field* selected = nullptr;
  if (pv.primary)
    for (const auto& f : *a.fields)
      if (f.name == pv.primary->name) {
        selected = &f;
        break;
      }
  pv.pending_select = a.fields->size();
  view.queued_edit = folium_engine::Edit{
      folium_engine::Edit::AddField{a.page, rect, a.tool->new_field(selected), std::nullopt}};
  flags.placed = true;
}

// A field of the tool's default size with its top-left corner at the screen point.
UserRect default_rect(const PageArgs& a, Vec2 at) {
  const auto [x, y] = to_user(a.xform, *a.pages, a.page, at);
  const auto [w, h] = a.tool->default_size();
  return {x, y - h, x + w, y};
}

// The end of the gesture that began on this page.
void finish(loom_ui::gui::Context& ctx, const PageArgs& a, canvas::DocView& view, PrepareView& pv,
            PrepareDrag drag, Vec2 end, PageFlags& flags) {
  using K = PrepareDrag::Kind;
  switch (drag.kind) {
    case K::Move:
    case K::Resize: {
      if (!pv.primary) return;
      const auto* w = find_widget(*a.fields, *pv.primary);
      if (w == nullptr) return;
      const Vec2 delta{end.x - pv.press.x, end.y - pv.press.y};
      if (std::hypot(delta.x, delta.y) < 1.0f) return;
      const ScreenRect moved =
          dragged(screen_rect(a.xform, *a.pages, a.page, w->rect), drag, delta);
      folium_forms::author::FieldProps props;
      props.rect = std::pair{pv.primary->widget, user_rect(a.xform, *a.pages, a.page, moved)};
      view.queued_edit = folium_engine::Edit{
          folium_engine::Edit::SetFieldProps{pv.primary->name, std::move(props)}};
      return;
    }
    case K::Place: {
      if (!a.tool) return;
      const ScreenRect sel = between(drag.anchor, clamped(end, a.xform.rect));
      const UserRect rect = sel.width() < kSmallest || sel.height() < kSmallest
                                ? default_rect(a, drag.anchor)
                                : user_rect(a.xform, *a.pages, a.page, sel);
      place(a, view, pv, rect, flags);
      return;
    }
    case K::Marquee: {
      pv.saved.reset();
      const ScreenRect sel = between(drag.anchor, clamped(end, a.xform.rect));
      for (const auto& p : placed(ctx, a)) {
        if (!touches(p.box, sel)) continue;
        WidgetKey key{(*a.fields)[p.field].name, p.widget};
        if (!pv.primary)
          pv.primary = std::move(key);
        else if (!pv.is_selected(key))
          pv.others.push_back(std::move(key));
      }
      return;
    }
  }
}

std::string last_part(std::string_view name) {
  const auto dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

}  // namespace

bool page_input(loom_ui::gui::Ui& ui, const PageArgs& a, canvas::DocView& view, PrepareView& pv,
                PageFlags& flags) {
  if (a.response == nullptr || a.pages == nullptr || a.fields == nullptr ||
      a.page >= a.pages->size())
    return false;
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  const auto& r = *a.response;
  const bool pointer_ok = input.mouse_known && canvas::known_point(input.mouse);
  const Vec2 pointer = input.mouse;
  const bool any_down = input.buttons[0] || input.buttons[1] || input.buttons[2];
  const bool additive = (input.mods & (kShift | kControl)) != 0;

  // 1-2. Escape ends a marquee; after it the pointer is ignored until released.
  if (pv.saved && ctx.consume_key(loom_ui::gui::Key::Escape)) {
    cancel_marquee(pv);
    return true;
  }
  if (pv.hold) {
    if (!any_down) pv.hold = false;
    return true;
  }
  // 3. The gesture that began on this page goes on, or ends at the release.
  if (pv.drag && pv.drag_page == a.page) {
    if (!r.drag_stopped && input.buttons[0]) return true;
    const PrepareDrag drag = *std::exchange(pv.drag, std::nullopt);
    finish(ctx, a, view, pv, drag, pointer_ok ? pointer : pv.press, flags);
    return true;
  }
  // 4. The rest needs the pointer on the page of a document that may change.
  if (!pointer_ok || !canvas::on_rect(a.xform.rect, pointer) || !a.may_modify) return false;
  const Vec2 origin =
      ctx.drag() && canvas::known_point(ctx.drag()->origin) ? ctx.drag()->origin : pointer;
  const bool origin_here = canvas::on_rect(a.xform.rect, origin);

  // 9. A field tool places a field with a click, or draws it with a drag.
  if (a.tool) {
    loom_ui::gui::set_shape(ctx, Shape::Crosshair);
    if (pv.drag) return true;
    if (r.drag_started) {
      const Vec2 at = origin_here ? origin : pointer;
      pv.drag_page = a.page;
      pv.press = at;
      pv.drag = PrepareDrag{PrepareDrag::Kind::Place, at};
    } else if (r.clicked) {
      place(a, view, pv, default_rect(a, pointer), flags);
    }
    return true;
  }

  // 5. A secondary click makes the widget under it the primary for the context menu.
  const auto hit = widget_at(ctx, a, pointer);
  if (r.secondary_clicked && hit && !(pv.primary && *pv.primary == *hit)) {
    if (const auto it = std::ranges::find(pv.others, *hit); it != pv.others.end()) {
      pv.others.erase(it);
      if (pv.primary) pv.others.push_back(*pv.primary);
      pv.primary = *hit;
    } else {
      pv.primary = *hit;
      pv.others.clear();
    }
  }
  // 6. Hover: the handles of the primary, then a widget.
  const auto primary_box = primary_rect(a, pv);
  const auto corner = primary_box ? corner_at(*primary_box, pointer) : std::nullopt;
  if (corner)
    loom_ui::gui::set_shape(
        ctx, corner->first == corner->second ? Shape::ResizeNwse : Shape::ResizeNesw);
  else if (hit)
    loom_ui::gui::set_shape(ctx, Shape::Move);
  // 7. A drag resizes by a handle, moves a widget, or draws a marquee.
  if (r.drag_started && !pv.drag && origin_here) {
    pv.drag_page = a.page;
    pv.press = origin;
    if (const auto c = primary_box ? corner_at(*primary_box, origin) : std::nullopt) {
      pv.drag = PrepareDrag{PrepareDrag::Kind::Resize, origin, c->first, c->second};
    } else if (const auto under = widget_at(ctx, a, origin)) {
      std::erase(pv.others, *under);
      pv.primary = *under;
      pv.drag = PrepareDrag{PrepareDrag::Kind::Move, origin};
    } else {
      std::vector<WidgetKey> before;
      if (pv.primary) before.push_back(*pv.primary);
      before.insert(before.end(), pv.others.begin(), pv.others.end());
      pv.saved = std::move(before);
      if (!additive) pv.clear_selection();
      pv.drag = PrepareDrag{PrepareDrag::Kind::Marquee, origin};
    }
    return true;
  }
  // 8. Clicks: a double click asks for the properties; a click selects or clears.
  if (r.double_clicked && hit && !additive) {
    flags.open_props = true;
    return true;
  }
  if (r.clicked) {
    if (hit) {
      pv.select(*hit, additive);
      return true;
    }
    if (!corner) pv.clear_selection();
    return false;
  }
  // 10. A widget under a pressed pointer keeps it from the other tools.
  return hit.has_value() && any_down;
}

void paint_overlay(loom_ui::gui::Ui& ui, const PageArgs& a, const PrepareView& pv) {
  if (a.pages == nullptr || a.fields == nullptr || a.page >= a.pages->size()) return;
  auto& ctx = ui.ctx();
  auto painter = ui.painter();
  // The corner handles are not cut to the painter's clip.
  auto handles = painter.with_clip(ctx.content_rect());
  const auto& input = ctx.frame_input();
  const bool pointer_ok = input.mouse_known && canvas::known_point(input.mouse);
  const bool gesture_here = pv.drag && pv.drag_page == a.page;
  const bool previewed = gesture_here && (pv.drag->kind == PrepareDrag::Kind::Move ||
                                          pv.drag->kind == PrepareDrag::Kind::Resize);
  const bool sideways = a.xform.rotation == 90 || a.xform.rotation == 270;
  const float points_wide = std::max(sideways ? a.xform.size.y : a.xform.size.x, 1.0f);
  const float scale = a.xform.rect.width() / points_wide;
  const theme::FontId font{"proportional", std::clamp(9.0f * scale, 7.0f, 13.0f)};
  for (const auto& p : placed(ctx, a)) {
    const auto& f = (*a.fields)[p.field];
    const WidgetKey key{f.name, p.widget};
    const bool primary = pv.primary && *pv.primary == key;
    const bool other = !primary && std::ranges::find(pv.others, key) != pv.others.end();
    ScreenRect box = p.box;
    if (primary && previewed && pointer_ok)
      box = dragged(box, *pv.drag, {input.mouse.x - pv.press.x, input.mouse.y - pv.press.y});
    painter.rect_filled(box, kFill);
    painter.rect_stroke(box, primary || other ? kBlue : kGrey, other ? 2.0f : 1.0f);
    // The name chip, centred; the name is drawn as it is, never interpreted.
    const std::string label = last_part(f.name);
    const Vec2 size = theme::text_size(ctx, font, label);
    const float cx = (box.x0 + box.x1) / 2;
    const float cy = (box.y0 + box.y1) / 2;
    const ScreenRect chip{cx - size.x / 2 - 3, cy - size.y / 2 - 1, cx + size.x / 2 + 3,
                          cy + size.y / 2 + 1};
    painter.rect_filled(chip, primary ? kBlue : kBlack, 1);
    theme::paint_text(ui, {chip.x0 + 3, chip.y0 + 1}, font, kWhite, label);
    if (!primary) continue;
    painter.rect_stroke({box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1}, kBlue, 2);
    for (const Vec2 c :
         {Vec2{box.x0, box.y0}, Vec2{box.x1, box.y0}, Vec2{box.x0, box.y1}, Vec2{box.x1, box.y1}}) {
      handles.circle_filled(c, 3.5f, kWhite, 16);
      handles.circle_stroke(c, 3.5f, kBlue, 1.5f, 16);
    }
  }
  if (gesture_here && pointer_ok &&
      (pv.drag->kind == PrepareDrag::Kind::Place || pv.drag->kind == PrepareDrag::Kind::Marquee)) {
    const ScreenRect band = between(pv.drag->anchor, clamped(input.mouse, a.xform.rect));
    painter.rect_filled(band, kFill);
    painter.rect_stroke(band, kBlue, 1);
  }
}

void keys(loom_ui::gui::Context& ctx, canvas::DocView& view, PrepareView& pv) {
  if (pv.saved && ctx.consume_key(loom_ui::gui::Key::Escape)) {
    cancel_marquee(pv);
    return;
  }
  if (!pv.primary) return;
  if (ctx.consume_key(loom_ui::gui::Key::Delete) || ctx.consume_key(loom_ui::gui::Key::Backspace)) {
    view.queued_edit = delete_selected(pv);
    return;
  }
  if (ctx.consume_key(loom_ui::gui::Key::Escape)) pv.clear_selection();
}

}  // namespace folium_ui::prepare
