#pragma once
// The presses of one frame as the screens ask about them: whether the primary button went
// down (a field takes or gives up the keyboard on it), and whether a button went down away
// from a popup (which closes it, as popups do).

#include "loom/ui/gui/context.hpp"

namespace folium_ui::widgets {

// Whether the primary button went down this frame.
inline bool primary_pressed(const loom_ui::gui::Context& ctx) {
  for (auto [button, down] : ctx.frame_input().button_changes)
    if (button == 0 && down) return true;
  return false;
}

// Whether any button went down this frame with the pointer where `holds` says it is not
// over the popup (or over what opened it); `holds` is asked only when a button went down.
template <class Holds>
bool pressed_outside(const loom_ui::gui::Context& ctx, const Holds& holds) {
  for (auto [button, down] : ctx.frame_input().button_changes)
    if (down && !holds(ctx.mouse())) return true;
  return false;
}

// The same for a popup that is one rectangle.
inline bool pressed_outside(const loom_ui::gui::Context& ctx, loom_ui::gui::Rect area) {
  return pressed_outside(ctx, [&area](loom_ui::gui::Vec2 at) { return area.contains(at); });
}

}  // namespace folium_ui::widgets
