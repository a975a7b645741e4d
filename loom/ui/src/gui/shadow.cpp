#include "loom/ui/gui/shadow.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace loom_ui::gui {

namespace {

// The blurred edge at texel centre t of a half texture of `half` texels: 0.5 at its
// middle, close to 0 at the border and to 1 at the centre of the image (three standard
// deviations each way).
float edge(float t, float half) {
  const float sigma = half / 6.0f;
  const float x = (t - half / 2.0f) / sigma;
  const float v = 0.5f * (1.0f + std::erf(x / std::sqrt(2.0f)));
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

Image shadow_image(int side) {
  side = std::max(side, 2);
  Image image;
  image.width = side;
  image.height = side;
  image.rgba.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 255);
  const float half = static_cast<float>(side) / 2.0f;
  std::vector<float> profile(static_cast<std::size_t>(side));
  for (int i = 0; i < side; ++i) {
    // Mirrored so that both borders fall off alike; the middle texels are full.
    const float t = static_cast<float>(std::min(i, side - 1 - i)) + 0.5f;
    profile[static_cast<std::size_t>(i)] = t >= half - 1.0f ? 1.0f : edge(t, half);
  }
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float a =
          profile[static_cast<std::size_t>(x)] * profile[static_cast<std::size_t>(y)] * 255.0f;
      image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                  static_cast<std::size_t>(x)) *
                     4 +
                 3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 255.0f)));
    }
  return image;
}

std::array<ShadowSlice, 9> shadow_slices(Rect r, float blur) {
  if (!(blur >= 0) || !std::isfinite(blur)) blur = 0;
  if (r.x1 < r.x0) std::swap(r.x0, r.x1);
  if (r.y1 < r.y0) std::swap(r.y0, r.y1);
  const float b = blur / 2.0f;
  // Outer edge: the rectangle grown by half the blur. Inner edge: shrunk by as much, but
  // never past the rectangle's middle.
  const float ox0 = r.x0 - b, ox1 = r.x1 + b, oy0 = r.y0 - b, oy1 = r.y1 + b;
  const float cx = (r.x0 + r.x1) / 2.0f, cy = (r.y0 + r.y1) / 2.0f;
  const float ix0 = std::min(r.x0 + b, cx), ix1 = std::max(r.x1 - b, cx);
  const float iy0 = std::min(r.y0 + b, cy), iy1 = std::max(r.y1 - b, cy);
  // A band squeezed inside shows only the matching part of the texture's edge.
  const float fx = b > 0 ? (ix0 - ox0) / (2.0f * b) : 1.0f;
  const float fy = b > 0 ? (iy0 - oy0) / (2.0f * b) : 1.0f;
  const float xs[4] = {ox0, ix0, ix1, ox1};
  const float ys[4] = {oy0, iy0, iy1, oy1};
  // Texture columns and rows: the two edges (only as much of them as the band shows) and
  // the full middle texel line stretched across the rest.
  const float u[3][2] = {{0.0f, 0.5f * fx}, {0.5f, 0.5f}, {1.0f - 0.5f * fx, 1.0f}};
  const float v[3][2] = {{0.0f, 0.5f * fy}, {0.5f, 0.5f}, {1.0f - 0.5f * fy, 1.0f}};
  std::array<ShadowSlice, 9> out{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      out[static_cast<std::size_t>(j * 3 + i)] = {{xs[i], ys[j], xs[i + 1], ys[j + 1]},
                                                  {u[i][0], v[j][0], u[i][1], v[j][1]}};
  return out;
}

void paint_shadow(Context& ctx, Painter painter, Rect r, Color c, float blur) {
  if (c.a == 0) return;
  const std::string address = kShadowAddress;
  void* texture = nullptr;
  if (auto held = ctx.textures().get(address, kShadowSide, kShadowSide)) texture = *held;
  if (texture == nullptr) texture = ctx.textures().put(address, shadow_image(kShadowSide));
  ImDrawList* list = painter.draw_list();
  const Rect clip = painter.clip();
  if (texture == nullptr) {
    painter.rect_filled(r, c);
    return;
  }
  list->PushClipRect({clip.x0, clip.y0}, {clip.x1, clip.y1}, true);
  const auto tex = reinterpret_cast<ImTextureID>(texture);
  const std::uint32_t col = to_straight(c);
  for (const ShadowSlice& s : shadow_slices(r, blur)) {
    if (!(s.screen.x1 > s.screen.x0) || !(s.screen.y1 > s.screen.y0)) continue;
    list->AddImage(tex, {s.screen.x0, s.screen.y0}, {s.screen.x1, s.screen.y1}, {s.uv.x0, s.uv.y0},
                   {s.uv.x1, s.uv.y1}, col);
  }
  list->PopClipRect();
}

}  // namespace loom_ui::gui
