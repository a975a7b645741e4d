// Page geometry: the visible box and displayed size of a page, and conversions between
// the displayed page and user space by fractions of the visible box.

#include <algorithm>
#include <cmath>

#include "folium/render/inspect/page_info.hpp"

namespace folium_render::inspect {

namespace {

// The smaller of a pair, taking the other value where one is not a number.
float nan_min(float a, float b) { return std::fmin(a, b); }
float nan_max(float a, float b) { return std::fmax(a, b); }

// /Rotate snapped to a quarter turn in 0..270, as the rasteriser shows the page.
std::uint16_t quarter_turn(std::int64_t rotate) {
  std::int64_t r = rotate % 360;
  if (r < 0) r += 360;
  r = 90 * ((r + 45) / 90);
  if (r >= 360) r = 0;
  return static_cast<std::uint16_t>(r);
}

constexpr float TINY = 0.000244140625f;  // 2^-12: a box side this small has no area

}  // namespace

PageInfo PageInfo::make(std::string label, std::array<float, 4> media, std::array<float, 4> crop,
                        std::int64_t rotate, float user_unit) {
  PageInfo p;
  p.label = std::move(label);
  float x0 = nan_max(crop[0], media[0]);
  float x1 = nan_max(nan_min(crop[2], media[2]), x0);
  float y0 = nan_max(crop[1], media[1]);
  float y1 = nan_max(nan_min(crop[3], media[3]), y0);
  p.visible_box = {x0, y0, x1, y1};
  p.rotation = quarter_turn(rotate);

  float w = x1 - x0;
  float h = y1 - y0;
  if (std::fabs(w) <= TINY || std::fabs(h) <= TINY) {
    w = 595.2756f;
    h = 841.8898f;
  } else {
    w = std::max(w, 1.0f);
    h = std::max(h, 1.0f);
  }
  float unit = (user_unit >= 1.0f && user_unit <= 75000.0f) ? user_unit : 1.0f;
  w *= unit;
  h *= unit;
  if (p.rotation == 90 || p.rotation == 270) std::swap(w, h);
  if (!std::isfinite(w) || !std::isfinite(h) || w < 1.0f || h < 1.0f) {
    w = 612.0f;
    h = 792.0f;
  }
  p.size = {w, h};
  return p;
}

std::pair<float, float> PageInfo::view_to_user(float x, float y) const {
  float u = x / std::max(size[0], 0.001f);
  float v = y / std::max(size[1], 0.001f);
  auto [a, b] = unturned_fraction(u, v, rotation);
  float bw = visible_box[2] - visible_box[0];
  float bh = visible_box[3] - visible_box[1];
  return {visible_box[0] + a * bw, visible_box[3] - b * bh};
}

std::array<std::pair<double, double>, 4> PageInfo::view_rect_to_quad(float left, float top,
                                                                     float right,
                                                                     float bottom) const {
  auto corner = [&](float x, float y) {
    auto [ux, uy] = view_to_user(x, y);
    return std::pair<double, double>{ux, uy};
  };
  return {corner(left, top), corner(right, top), corner(left, bottom), corner(right, bottom)};
}

std::pair<std::optional<float>, std::optional<float>> PageInfo::dest_fraction(
    std::optional<float> left, std::optional<float> top, std::uint16_t view_rotation) const {
  float bw = visible_box[2] - visible_box[0];
  float bh = visible_box[3] - visible_box[1];
  auto clamp01 = [](float f) -> std::optional<float> {
    if (!std::isfinite(f)) return std::nullopt;
    return std::clamp(f, 0.0f, 1.0f);
  };
  std::optional<float> fx, fy;
  if (left) fx = clamp01((*left - visible_box[0]) / std::max(bw, 0.001f));
  if (top) fy = clamp01((visible_box[3] - *top) / std::max(bh, 0.001f));
  unsigned t = (static_cast<unsigned>(view_rotation) + rotation) % 360;
  return turned_fraction(fx, fy, t);
}

}  // namespace folium_render::inspect
