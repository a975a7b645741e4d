#pragma once
// Fitting a row of tabs into a strip of fixed width: narrowing them evenly from the
// widest down to a minimum, and hiding some behind an overflow button when even that
// does not fit (the active tab always stays visible). Pure functions on 32-bit floats.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace loom_ui::tabs {

/// Which tabs are shown and how wide each is.
struct TabFit {
  std::vector<std::pair<std::size_t, float>> visible;  // (tab index, width), in tab order
  std::vector<std::size_t> hidden;                     // indexes not shown, in tab order
  float overflow = 0;  // the overflow button's width; 0 when nothing is hidden
};

/// Fits tabs of the given natural widths into `available` points. Every width (the
/// natural ones, `available`, `minimum` and `overflow_button`) counts as 0 when not
/// finite and is clamped to 0..1e6. An active index past the end means the last tab.
TabFit fit(std::span<const float> widths, std::size_t active, float available, float minimum,
           float overflow_button);

/// Shares `available` among the tabs `chosen` (indexes into `widths`, in order): the
/// largest common cap (never below `minimum` for a tab at least that wide) at which they
/// fit, each tab then limited to what is left of the width after the tabs before it.
std::vector<std::pair<std::size_t, float>> squeeze(std::span<const float> widths,
                                                   std::span<const std::size_t> chosen,
                                                   float available, float minimum);

}  // namespace loom_ui::tabs
