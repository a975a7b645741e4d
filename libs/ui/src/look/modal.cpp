#include "folium/ui/look/modal.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/toast.hpp"
#include "look/gui_names.hpp"
#include "loom/ui/gui/window_metrics.hpp"

namespace folium_ui::widgets {


namespace {

constexpr std::uint64_t kFrameSalt = 0x6d6f'6461'6c66'726dULL;
constexpr float kMarginX = 20;
constexpr float kMarginY = 16;
constexpr float kMinInteractHeight = 30;

struct FrameRect {
  Rect rect;
  std::uint64_t drawn = 0;  // the frame that stored it
};

struct PressOutside {
  bool outside = false;
};
constexpr std::uint64_t kPressSalt = 0x6d6f'6461'6c70'7273ULL;

// The modal layers declared for one frame, bottom first.
struct ModalStack {
  std::uint64_t frame = ~std::uint64_t{0};
  std::vector<Id> layers;
};
constexpr Id kStackId = 0x6d6f'6461'6c73'746bULL;

Id layer_id(std::string_view id_text) {
  const std::string name = "modal:" + std::string(id_text);
  return loom_ui::gui::derive_id(0, name.c_str());
}

// Whether a popup (a combo box list, a colour picker, a menu of the toolkit) is open:
// Escape is its.
bool popup_open(Context& ctx) {
  if (combo_popup_open(ctx)) return true;
  return loom_ui::gui::imgui_popup_open();
}

}  // namespace

Rect modal_frame_rect(Context& ctx, Id id) {
  return ctx.memory<FrameRect>(loom_ui::gui::derive_id(id, kFrameSalt)).rect;
}

void declare_modals(Context& ctx, const std::vector<std::string_view>& ids) {
  auto& stack = ctx.memory<ModalStack>(kStackId);
  stack.frame = ctx.frame_number();
  stack.layers.clear();
  for (std::string_view id : ids) stack.layers.push_back(layer_id(id));
  // The declared layers that exist must lie in their order above every other layer but
  // the notices; otherwise all of them are raised again, in order.
  const auto& order = ctx.layer_order();
  std::size_t next = 0;
  bool in_order = true;
  for (Id layer : order) {
    const auto at = std::find(stack.layers.begin(), stack.layers.end(), layer);
    if (at != stack.layers.end()) {
      const auto index = static_cast<std::size_t>(at - stack.layers.begin());
      if (index < next) in_order = false;
      next = index + 1;
    } else if (next > 0 && layer != loom_ui::gui::kBaseLayer && !is_notice_layer(layer) &&
               layer != popup_layer_id()) {
      in_order = false;
    }
  }
  if (in_order) return;
  for (Id layer : stack.layers) {
    if (std::find(order.begin(), order.end(), layer) != order.end()) ctx.raise_layer(layer);
  }
}

bool is_top_modal(Context& ctx, Id id) {
  const auto& stack = ctx.memory<ModalStack>(kStackId);
  if (stack.frame != ctx.frame_number() || stack.layers.empty()) return true;
  return stack.layers.back() == id;
}

Modal modal(Context& ctx, std::string_view id_text) {
  const std::string name = "modal:" + std::string(id_text);
  Ui layer = ctx.layer_ui(name.c_str(), ctx.content_rect());
  const auto& order = ctx.layer_order();
  const auto& stack = ctx.memory<ModalStack>(kStackId);
  // On top of everything but the notices, which stay above dialogs; a declared stack
  // keeps its own order.
  auto self = std::find(order.begin(), order.end(), layer.layer());
  if (stack.frame != ctx.frame_number() && self != order.end() &&
      std::any_of(self + 1, order.end(), [](Id above) { return !is_notice_layer(above); })) {
    ctx.raise_layer(layer.layer());
  }
  const bool top = is_top_modal(ctx, layer.id());
  Modal m{layer.id(), layer, false};
  // The backdrop comes first, so every widget of the dialog takes a press before it.
  Rect all = ctx.content_rect();
  layer.painter().rect_filled(all, theme::Color{0, 0, 0, 100});
  loom_ui::gui::Sense backdrop_sense{true, false, false};
  auto backdrop = layer.interact("backdrop", all, loom_ui::gui::Role::Group, "", backdrop_sense);
  // A click counts only once the dialog was drawn (its frame is known), so the release of
  // the click that opened it closes nothing; a press that began inside the dialog and
  // ends on the backdrop is no click of the backdrop either.
  const FrameRect& last = ctx.memory<FrameRect>(loom_ui::gui::derive_id(m.id, kFrameSalt));
  const bool shown_before = last.rect.width() > 0 && last.drawn + 1 == ctx.frame_number();
  bool outside = shown_before && !last.rect.contains(ctx.mouse());
  // Where the press of a click began: a press on the dialog's own text (which takes no
  // click) released over the backdrop is a drag out of the dialog.
  auto& press = ctx.memory<PressOutside>(loom_ui::gui::derive_id(m.id, kPressSalt));
  if (primary_pressed(ctx)) press.outside = outside;
  if (top && backdrop.clicked && outside && press.outside) m.should_close = m.by_backdrop = true;
  if (backdrop.clicked) press.outside = false;
  if (top && !popup_open(ctx) && ctx.consume_key(loom_ui::gui::Key::Escape)) {
    m.should_close = true;
    m.by_backdrop = false;
  }
  return m;
}

theme::Visuals modal_visuals(const theme::Visuals& visuals, const theme::Tokens& t) {
  theme::Visuals v = visuals;
  v.inactive.bg_stroke = {1, t.border_strong};
  v.inactive.bg_fill = t.hover;
  v.inactive.weak_bg_fill = t.field;
  v.hovered.bg_stroke = {1, t.text_muted};
  for (theme::WidgetVisuals* w : {&v.inactive, &v.hovered, &v.active, &v.open}) w->rounding = 4;
  v.selection_stroke = {1.5f, t.accent};
  return v;
}

void show_modal(Modal& m, float width, const std::function<float(Ui&)>& content) {
  Context& ctx = m.ui.ctx();
  const theme::Tokens t = theme::Tokens::get(ctx);
  Rect all = ctx.content_rect();
  Rect last = modal_frame_rect(ctx, m.id);
  float last_height = last.height() > 0 ? last.height() - 2 * kMarginY : 0;
  float x0 = all.x0 + (all.width() - width) / 2;
  float y0 = all.y0 + (all.height() - last_height) / 2;
  if (last_height == 0) ctx.request_repaint();  // the second frame centres what the first measured

  // The content is drawn first into its own channel; the frame goes behind it once its
  // height is known.
  loom_ui::gui::Painter channels = m.ui.painter();
  channels.split_channels(2);
  channels.set_channel(1);
  Ui inner = m.ui.child("content", Rect{x0, y0, x0 + width, all.y1});
  float used = 0;
  {
    // The dialog's own widget looks, for its content only.
    theme::Style restyled = theme::style(ctx);
    restyled.visuals = modal_visuals(restyled.visuals, t);
    restyled.interact_min_height = kMinInteractHeight;
    theme::ScopedStyle scope(ctx, std::move(restyled));
    used = content(inner);
  }
  Rect frame{x0 - kMarginX, y0 - kMarginY, x0 + width + kMarginX, y0 + used + kMarginY};
  // A body that grew or shrank (another tab, a message) is centred again in the next frame,
  // also when no input comes to draw one.
  if (last_height > 0 && std::abs(used - last_height) > 0.5f) ctx.request_repaint();
  channels.set_channel(0);
  const theme::Visuals& visuals = theme::style(ctx).visuals;
  const theme::Shadow& shadow = visuals.window_shadow;
  if (shadow.color.a != 0) {
    Rect s{frame.x0 + shadow.offset.x - shadow.spread, frame.y0 + shadow.offset.y - shadow.spread,
           frame.x1 + shadow.offset.x + shadow.spread, frame.y1 + shadow.offset.y + shadow.spread};
    m.ui.painter().rect_filled(s, shadow.color, 10 + shadow.spread);
  }
  m.ui.painter().rect_filled(frame, t.raised, 10);
  m.ui.painter().rect_stroke(
      Rect{frame.x0 + 0.5f, frame.y0 + 0.5f, frame.x1 - 0.5f, frame.y1 - 0.5f}, t.border_strong, 1,
      10);
  channels.merge_channels();
  // The frame takes the pointer from whatever lies below the modal's layer.
  m.ui.interact("frame", frame, loom_ui::gui::Role::Window, "",
                loom_ui::gui::Sense{false, false, false});
  ctx.memory<FrameRect>(loom_ui::gui::derive_id(m.id, kFrameSalt)) = {frame, ctx.frame_number()};
}

}  // namespace folium_ui::widgets
