#pragma once
// A small popup kept open across frames by the control that opens it: whether it is open,
// where it opened (a point, or the control's rectangle), and the frame it opened on. The
// press that opened it must not also close it, so a press outside counts only from the next
// frame on.

#include <cstdint>

#include "folium/ui/look/presses.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::widgets {

template <class Place>
struct PopupState {
  bool open = false;
  Place at{};
  std::uint64_t opened_frame = 0;

  void open_at(const loom_ui::gui::Context& ctx, Place place) {
    open = true;
    at = place;
    opened_frame = ctx.frame_number();
  }
  // A second press on the control closes what the first opened.
  void toggle_at(const loom_ui::gui::Context& ctx, Place place) {
    open = !open;
    at = place;
    opened_frame = ctx.frame_number();
  }

  // Whether this frame is past the one it opened on, when presses may close it.
  bool settled(const loom_ui::gui::Context& ctx) const {
    return ctx.frame_number() != opened_frame;
  }
  // Closes it on a press outside where `holds` says it lies, from the frame after it opened.
  template <class Holds>
  void close_on_press_outside(const loom_ui::gui::Context& ctx, const Holds& holds) {
    if (settled(ctx) && pressed_outside(ctx, holds)) open = false;
  }
  void close_on_press_outside(const loom_ui::gui::Context& ctx, loom_ui::gui::Rect area) {
    if (settled(ctx) && pressed_outside(ctx, area)) open = false;
  }
};

}  // namespace folium_ui::widgets
