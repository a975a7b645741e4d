#pragma once
// The interface size: the factor the frame computes is handed here once per frame with
// the state kept between frames.

namespace loom_ui::gui {
class Context;
}  // namespace loom_ui::gui

namespace folium_ui::ui_scale {

struct State {
  // The factor last applied; 0 before the first frame.
  float applied = 0;
};

void sync(loom_ui::gui::Context& ctx, float factor, State& state);

}  // namespace folium_ui::ui_scale
