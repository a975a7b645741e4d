/*
 * Splits a rectangle into two panes with a handle between them, and turns a drag of that handle
 * into a new size. split_rect records the clamped first extent and the available length, and
 * resized works from those two, so a drag starts from what was laid out. Unusable input gives
 * nullopt.
 */
#include "loom/ui/docking/split_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace loom_ui::layout::geometry {
namespace {

// A negative zero passes: only values strictly below zero are refused.
bool usable_extent(float v) { return std::isfinite(v) && !(v < 0.0f); }

// With lo above hi the result is lo, where std::clamp would be undefined.
float clamp_between(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

std::optional<SplitLayout> split_rect(Rect rect, SplitAxis axis, SplitSize size, float gap,
                                      float minimum) {
  if (!std::isfinite(rect.x0) || !std::isfinite(rect.y0) || !std::isfinite(rect.x1) ||
      !std::isfinite(rect.y1))
    return std::nullopt;
  // Finite corners are not enough: from -3e38 to 3e38 the width overflows to infinity.
  if (rect.width() < 0.0f || rect.height() < 0.0f || !std::isfinite(rect.width()) ||
      !std::isfinite(rect.height()))
    return std::nullopt;
  if (!std::isfinite(size.value) || !usable_extent(gap) || !usable_extent(minimum))
    return std::nullopt;

  const bool horizontal = axis == SplitAxis::Horizontal;
  const float start = horizontal ? rect.x0 : rect.y0;
  const float end = horizontal ? rect.x1 : rect.y1;
  const float length = end - start;
  // A gap wider than the rectangle takes all of it, leaving both panes empty.
  const float g = std::min(gap, length);
  const float available = length - g;

  float wanted = 0;
  switch (size.kind) {
    case SplitSize::Kind::Ratio:
      wanted = size.value * available;
      // The share is of the length without the gap: length 208, gap 8 and ratio 0.25 give 50.
      break;
    case SplitSize::Kind::FixedFirst:
      wanted = size.value;
      break;
    case SplitSize::Kind::FixedSecond:
      wanted = available - size.value;
      break;
  }
  // Halving keeps the range valid when both minimums cannot fit: available 100 with minimum 80
  // gives each pane 50.
  const float m = std::min(minimum, available / 2.0f);
  const float first = clamp_between(wanted, m, available - m);

  // Rounding in the sums could pass end, so both edges are capped to keep the second pane from
  // inverting.
  const float p1 = std::min(start + first, end);
  const float p2 = std::min(p1 + g, end);
  SplitLayout out;
  if (horizontal) {
    out.first = {start, rect.y0, p1, rect.y1};
    out.handle = {p1, rect.y0, p2, rect.y1};
    out.second = {p2, rect.y0, end, rect.y1};
  } else {
    out.first = {rect.x0, start, rect.x1, p1};
    out.handle = {rect.x0, p1, rect.x1, p2};
    out.second = {rect.x0, p2, rect.x1, end};
  }
  out.first_size = first;
  out.available = available;
  return out;
}

std::optional<SplitSize> SplitLayout::resized(SplitSize current, float change,
                                              float minimum) const {
  if (!std::isfinite(current.value) || !std::isfinite(change) || !usable_extent(minimum))
    return std::nullopt;
  // Zero available length would make the ratio below divide by zero.
  if (!std::isfinite(available) || !(available > 0.0f) || !std::isfinite(first_size))
    return std::nullopt;
  const float m = std::min(minimum, available / 2.0f);
  const float extent = clamp_between(first_size + change, m, available - m);
  // Keeps the caller's kind. With first_size 50, available 200 and change 30, extent is 80
  // (minimum 20): ratio 0.4, fixed first 80 or fixed second 120.
  switch (current.kind) {
    case SplitSize::Kind::Ratio:
      return SplitSize::ratio(extent / available);
    case SplitSize::Kind::FixedFirst:
      return SplitSize::fixed_first(extent);
    case SplitSize::Kind::FixedSecond:
      return SplitSize::fixed_second(available - extent);
  }
  return std::nullopt;
}

}  // namespace loom_ui::layout::geometry
