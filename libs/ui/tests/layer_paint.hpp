#pragma once
// What was painted on one named layer of the frame, read back from its draw list.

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

}  // namespace folium_ui::testing
