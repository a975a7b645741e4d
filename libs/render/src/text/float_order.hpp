#pragma once
// Float helpers for page-text geometry, where boxes may hold coordinates that are not numbers:
// unions pass over NaN, and sorting uses the IEEE 754 totalOrder so that every order is strict
// and weak even with NaN present.

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>

#include "folium/render/text/page_text.hpp"

namespace folium_render::text::detail {

/// Two unit directions are one direction when they point the same way and their cross
/// product is within the single-precision 0.15 (false when either is not a number).
[[nodiscard]] inline bool same_direction(Vector2d a, Vector2d b) noexcept {
  return a.x * b.x + a.y * b.y > 0.0 &&
         std::fabs(a.x * b.y - a.y * b.x) <= static_cast<double>(0.15F);
}

/// The smaller operand, passing over one that is not a number.
template <std::floating_point T>
[[nodiscard]] inline T nan_min(T a, T b) noexcept {
  if (std::isnan(b)) return a;
  if (std::isnan(a)) return b;
  return b < a ? b : a;
}

/// The larger operand, passing over one that is not a number.
template <std::floating_point T>
[[nodiscard]] inline T nan_max(T a, T b) noexcept {
  if (std::isnan(b)) return a;
  if (std::isnan(a)) return b;
  return b > a ? b : a;
}

/// A key whose signed integer order is the totalOrder of the float:
/// -NaN < -inf < negatives < -0 < +0 < positives < +inf < +NaN.
[[nodiscard]] inline std::int32_t total_order_key(float f) noexcept {
  auto bits = std::bit_cast<std::int32_t>(f);
  bits ^= static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
  return bits;
}

/// a < b in totalOrder.
[[nodiscard]] inline bool total_less(float a, float b) noexcept {
  return total_order_key(a) < total_order_key(b);
}

/// The union of two rectangles, passing over coordinates that are not numbers.
[[nodiscard]] inline Rect rect_union(const Rect& a, const Rect& b) noexcept {
  return Rect{nan_min(a.x0, b.x0), nan_min(a.y0, b.y0), nan_max(a.x1, b.x1), nan_max(a.y1, b.y1)};
}

}  // namespace folium_render::text::detail
