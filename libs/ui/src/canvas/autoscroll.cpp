#include "folium/ui/autoscroll.hpp"

#include <cmath>

#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/canvas/wheel.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "folium/ui/page_pointer.hpp"

namespace folium_ui {

namespace {

constexpr loom_ui::gui::Id kPinchKey = 0x200f'de17'a000'0002ULL;
constexpr int kMiddle = 2;

struct PinchOfFrame {
  std::uint64_t pass = 0;
  float factor = 1;
  bool set = false;
};

bool finite(loom_ui::gui::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A text field holds the keyboard.
bool text_field_focused(loom_ui::gui::Context& ctx) {
  const auto focus = ctx.focused();
  if (!focus) return false;
  const auto node = ctx.registry().node(*focus);
  return node && node->role == loom_ui::gui::Role::TextField;
}

}  // namespace

loom_ui::gui::Vec2 AutoScroll::update(loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect) {
  auto& ctx = ui.ctx();
  const auto& input = ctx.frame_input();
  const bool pointer_known = input.mouse_known && finite(input.mouse);
  bool pressed = false;
  bool released = false;
  for (auto [button, down] : input.button_changes) {
    if (button != kMiddle) continue;
    if (down && pointer_known) pressed = true;
    if (!down) released = true;
  }
  const bool held = input.buttons[kMiddle];
  claimed = released || pressed || active || held;
  if (!ctx.window_focused()) {
    active = false;
    last_pointer = {};
    return {};
  }
  if (!active && pressed && !text_field_focused(ctx)) {
    const auto area = rect.intersect(ui.clip());
    const auto p = input.mouse;
    const bool inside = canvas::on_rect(area, p);
    // Nothing above the pages' layer covers the press: a zero-sense probe over the area
    // is hovered exactly then.
    const auto probe = ui.interact("autoscroll-probe", area, loom_ui::gui::Role::Group, {},
                                   loom_ui::gui::Sense{false, false, false});
    if (inside && probe.hovered) {
      active = true;
      last_pointer = p;
    }
  }
  if (active && pointer_known) {
    active = held;
    const loom_ui::gui::Vec2 d{input.mouse.x - last_pointer.x, input.mouse.y - last_pointer.y};
    last_pointer = input.mouse;
    return finite(d) ? d : loom_ui::gui::Vec2{};
  }
  return {};
}

void AutoScroll::paint(loom_ui::gui::Ui& ui) const {
  if (active) loom_ui::gui::set_shape(ui.ctx(), loom_ui::gui::Shape::Grabbing);
}

namespace motion {

void record_pinch(loom_ui::gui::Context& ctx, float factor) {
  if (!(std::isfinite(factor) && factor > 0)) return;
  auto& pinch = ctx.memory<PinchOfFrame>(kPinchKey);
  // Between frames the number is already that of the frame to come.
  if (!pinch.set || pinch.pass != ctx.frame_number()) pinch = {ctx.frame_number(), 1, true};
  pinch.factor *= factor;
}

float zoom_delta(loom_ui::gui::Context& ctx) {
  const auto& pinch = ctx.memory<PinchOfFrame>(kPinchKey);
  if (pinch.set && pinch.pass == ctx.frame_number()) return pinch.factor;
  if (const auto recorded = wheel::recorded_zoom(ctx)) return *recorded;
  // No motion step this frame: the toolkit's own Ctrl+wheel zoom.
  const auto& input = ctx.frame_input();
  if (input.wheel.x == 0 && input.wheel.y == 0) return 1.0f;
  return canvas::zoom_delta({{input.wheel, canvas::WheelEvent::Unit::Line, input.mods}});
}

}  // namespace motion

}  // namespace folium_ui
