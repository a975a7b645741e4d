#pragma once
// Middle-button panning of the pages and the zoom factor of the frame's gestures.

#include "loom/ui/gui/context.hpp"

namespace folium_ui {

// Panning by holding the middle button: while it is held the pages follow the pointer.
// One lives in each tab's view; `update` runs before the pages are laid out and gives
// the pointer's movement since the last frame, which the page surface scrolls by.
struct AutoScroll {
  bool active = false;
  loom_ui::gui::Vec2 last_pointer;
  // The middle button was pressed or released this frame, is held, or panning runs: the
  // page surface takes no pointer input while it is set.
  bool claimed = false;

  loom_ui::gui::Vec2 update(loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect);
  // Shows the grabbing hand while panning; draws nothing.
  void paint(loom_ui::gui::Ui& ui) const;
  void reset() {
    active = false;
    claimed = false;
  }
};

namespace motion {

// Records the factor of this frame's pinch (the window shell's touch-pad gesture).
void record_pinch(loom_ui::gui::Context& ctx, float factor);
// The zoom factor this frame's gestures ask for: a pinch in progress, else the factor the
// frame's motion step recorded for Ctrl+wheel; 1 for none.
float zoom_delta(loom_ui::gui::Context& ctx);

}  // namespace motion

}  // namespace folium_ui
