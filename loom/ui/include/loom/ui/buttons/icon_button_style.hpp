#pragma once
// The per-state look of an icon button.

#include "loom/ui/gui/types.hpp"

namespace loom_ui::buttons {

struct IconLook {
  float stroke_width = 0;
  gui::Color stroke;
  gui::Color fill;
  gui::Color icon;
  friend bool operator==(const IconLook&, const IconLook&) = default;
};

struct IconButtonStyle {
  bool pressed_look = false;  // whether `pressed` is used
  IconLook pressed;
  IconLook idle;
  IconLook hovered;
  IconLook active;
  float radius = 0;  // all four corners
  float focus_width = 1;
  gui::Color focus;

  // Active wins, then pressed (when enabled), then hovered, else idle.
  IconLook visuals(bool is_active, bool is_hovered, bool is_pressed) const {
    if (is_active) return active;
    if (is_pressed && pressed_look) return pressed;
    if (is_hovered) return hovered;
    return idle;
  }
};

}  // namespace loom_ui::buttons
