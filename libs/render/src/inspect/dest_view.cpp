/*
 * Turns a destination's view name and operands into a DestView. Names match exactly; a missing or
 * unknown one gives Unspecified, and each B form shares the result of its plain form.
 */
#include <algorithm>
#include <cmath>

#include "folium/render/inspect/dest_view.hpp"

namespace folium_render::inspect {

DestView DestView::from_operands(std::optional<std::string_view> kind,
                                 const std::vector<std::optional<float>>& operands) {
  // An operand counts only when present and finite.
  auto op = [&](std::size_t i) -> std::optional<float> {
    if (i >= operands.size() || !operands[i] || !std::isfinite(*operands[i])) return std::nullopt;
    return operands[i];
  };
  if (!kind) return {Unspecified{}};
  const std::string_view k = *kind;
  if (k == "XYZ") {
    auto zoom = op(2);
    // A zoom of 0 or below counts as not given.
    if (zoom && !(*zoom > 0)) zoom.reset();
    return {Xyz{op(0), op(1), zoom}};
  }
  if (k == "Fit" || k == "FitB") return {Fit{}};
  if (k == "FitH" || k == "FitBH") return {FitH{op(0)}};
  if (k == "FitV" || k == "FitBV") return {FitV{op(0)}};
  if (k == "FitR") {
    auto a = op(0), b = op(1), c = op(2), d = op(3);
    if (!a || !b || !c || !d) return {Unspecified{}};
    // Corners may come in either order: 300 0 100 50 gives 100 0 300 50.
    return {FitR{std::min(*a, *c), std::min(*b, *d), std::max(*a, *c), std::max(*b, *d)}};
  }
  return {Unspecified{}};
}

}  // namespace folium_render::inspect
