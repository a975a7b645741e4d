#pragma once
// The pixels a draw command's triangle covers as both renderers decide it (pixel centres,
// the top-left rule), for the tests' reference rasterisers to shade.

#include <imgui.h>

#include <utility>

namespace loom_ui::gui::reference {

inline float orient(ImVec2 a, ImVec2 b, ImVec2 p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// The same for both triangles that share the edge a – b, exactly: worked out from the edge's
// ends in one order, whichever way each triangle runs along it, so that a pixel centre on
// the edge is inside one of them, never neither (a fan's shared edges leave no holes).
inline float edge(ImVec2 a, ImVec2 b, ImVec2 p) {
  const bool ordered = a.x < b.x || (a.x == b.x && a.y < b.y);
  return ordered ? orient(a, b, p) : -orient(b, a, p);
}

// The top-left rule for an edge a → b of a triangle wound so that inside is positive.
inline bool top_left(ImVec2 a, ImVec2 b) { return (a.y == b.y && b.x < a.x) || b.y < a.y; }

// Calls `shade(x, y, v, w, area)` for each pixel of [sx0, sx1) × [sy0, sy1) that the
// triangle at index `e` of `cmd` covers: `v` its corners wound so that inside is positive,
// `w` the pixel centre's weights of them (summing to `area`). Empty triangles cover none.
template <class Shade>
void cover(const ImDrawList& list, const ImDrawCmd& cmd, unsigned e, int sx0, int sy0, int sx1,
           int sy1, Shade&& shade) {
  ImDrawVert v[3];
  for (int i = 0; i < 3; ++i)
    v[i] = list.VtxBuffer[list.IdxBuffer[cmd.IdxOffset + e + i] + cmd.VtxOffset];
  if (orient(v[0].pos, v[1].pos, v[2].pos) < 0) std::swap(v[1], v[2]);
  const float area = orient(v[0].pos, v[1].pos, v[2].pos);
  if (area <= 0) return;
  for (int y = sy0; y < sy1; ++y)
    for (int x = sx0; x < sx1; ++x) {
      const ImVec2 p{x + 0.5f, y + 0.5f};
      float w[3];
      bool in = true;
      for (int i = 0; i < 3 && in; ++i) {
        const ImVec2 a = v[(i + 1) % 3].pos, b = v[(i + 2) % 3].pos;
        w[i] = edge(a, b, p);
        in = w[i] > 0 || (w[i] == 0 && top_left(a, b));
      }
      if (in) shade(x, y, v, w, area);
    }
}

}  // namespace loom_ui::gui::reference
