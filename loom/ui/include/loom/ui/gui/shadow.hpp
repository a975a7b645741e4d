#pragma once
// Blurred rectangle shadows. Dear ImGui has none: one pre-blurred texture (white, its
// alpha the product of two blurred edges) is drawn as nine slices around the rectangle,
// so a shadow of any size costs nine textured quads.

#include <array>

#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/textures.hpp"
#include "loom/ui/gui/types.hpp"

namespace loom_ui::gui {

// The texture's side in texels and its registry address.
inline constexpr int kShadowSide = 64;
inline constexpr const char* kShadowAddress = "loom:shadow";

// The pre-blurred image: white, alpha rising from 0 at the border to full in the middle
// along a Gaussian edge, the same in both directions.
Image shadow_image(int side = kShadowSide);

// One slice: where it goes on screen and which part of the texture it shows.
struct ShadowSlice {
  Rect screen;
  Rect uv;
};
// The nine slices of the shadow of `r` blurred over `blur` points: the blur band runs
// from blur / 2 outside the rectangle to blur / 2 inside it (less inside a rectangle too
// small for that). Slices of zero size come out empty and draw nothing.
std::array<ShadowSlice, 9> shadow_slices(Rect r, float blur);

// Paints the shadow of `r` in the premultiplied colour `c`. Without a texture (a
// renderer that refused it) the rectangle is filled plainly.
void paint_shadow(Context& ctx, Painter painter, Rect r, Color c, float blur);

}  // namespace loom_ui::gui
