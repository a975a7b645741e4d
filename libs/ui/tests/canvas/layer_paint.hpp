#pragma once
// What was painted on one named layer of the frame, read back from its draw list.

#include <gtest/gtest.h>
#include <imgui.h>

#include "ui_harness.hpp"

namespace folium_ui::testing {

// Everything painted so far this frame on the layer named `name` (call it inside the frame,
// after the drawing).
inline Painted layer_painted(loom_ui::gui::Context& ctx, const char* name) {
  ImDrawList* list = ctx.layer_ui(name, ctx.content_rect()).painter().draw_list();
  Painted p;
  for (int i = 0; i < list->VtxBuffer.Size; ++i) p.vertices.push_back(list->VtxBuffer[i]);
  return p;
}

// The index of the first vertex of colour `c`; -1 when there is none.
inline int first_of(const Painted& p, Color c) {
  const ImU32 want = loom_ui::gui::to_straight(c);
  for (std::size_t i = 0; i < p.vertices.size(); ++i)
    if (p.vertices[i].col == want) return static_cast<int>(i);
  return -1;
}

// A floating bar's shadow: its frame dropped 4 points and widened by the 8-point blur on
// every side, painted before the bar's own fill.
inline void expect_bar_shadow(const Painted& p, const loom_ui::gui::Rect& frame, Color shadow,
                              Color fill, bool dark) {
  const auto s = p.bounds_of(shadow);
  EXPECT_NEAR(s.x0, frame.x0 - 8, 0.01) << dark;
  EXPECT_NEAR(s.x1, frame.x1 + 8, 0.01) << dark;
  EXPECT_NEAR(s.y0, frame.y0 + 4 - 8, 0.01) << dark;
  EXPECT_NEAR(s.y1, frame.y1 + 4 + 8, 0.01) << dark;
  const int first_shadow = first_of(p, shadow);
  ASSERT_GE(first_shadow, 0) << dark;
  EXPECT_LT(first_shadow, first_of(p, fill)) << dark;
}

}  // namespace folium_ui::testing
