// The eraser's choice of drawings, its tolerance and its one undo step.

#include "folium/ui/comments/erase.hpp"
#include "folium/engine/edit.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace folium_ui::comments {

// Turns an eraser path into one batch edit for the page. `erase` boxes the path, widens the box by
// `erase_tolerance` and picks the unlocked ink comments whose rectangles touch it. The box is a
// coarse filter: the whole path and the tolerance go into each EraseInk edit.
double erase_tolerance(const PageCx& cx) {
  const double p = static_cast<double>(cx.xform.rect.x1 - cx.xform.rect.x0) /
                   std::max(static_cast<double>(cx.xform.size.x), 1.0);
  // Six screen pixels in page units, never under 1: at 2 pixels per unit this gives 3, at 12 it
  // gives 1 instead of 0.5.
  return std::max(6.0 / p, 1.0);
}

std::optional<folium_engine::Edit> erase(const PageCx& cx, const std::vector<UserPoint>& path) {
  constexpr double kBig = std::numeric_limits<double>::max();
  // The box starts inside out, so an empty path overlaps nothing and ends in no edit.
  double x0 = kBig, y0 = kBig, x1 = std::numeric_limits<double>::lowest(), y1 = x1;
  for (const auto& p : path) {
    if (!std::isnan(p[0])) {
      x0 = std::min(x0, p[0]);
      x1 = std::max(x1, p[0]);
    }
    if (!std::isnan(p[1])) {
      y0 = std::min(y0, p[1]);
      y1 = std::max(y1, p[1]);
    }
  }
  if (cx.annotations == nullptr || cx.annotations->empty() || cx.comments_hidden)
    return std::nullopt;
  const double tolerance = erase_tolerance(cx);
  x0 -= tolerance;
  y0 -= tolerance;
  x1 += tolerance;
  y1 += tolerance;
  std::vector<std::size_t> chosen;
  for (const auto& a : *cx.annotations) {
    if (a.page != cx.page || a.in_reply_to || a.subtype != "Ink" || a.locked) continue;
    const auto& r = a.rect;
    if (r[0] <= x1 && r[2] >= x0 && r[1] <= y1 && r[3] >= y0) chosen.push_back(a.index);
  }
  if (chosen.empty()) return std::nullopt;
  // Highest index first, so that if an edit removes its drawing, the lower indexes still to come
  // are not shifted.
  std::ranges::sort(chosen, std::greater<>());
  folium_engine::Edit::Batch batch;
  batch.name = "Erase";
  for (const std::size_t index : chosen)
    batch.edits.emplace_back(folium_engine::Edit::EraseInk{cx.page, index, path, tolerance});
  return folium_engine::Edit{std::move(batch)};
}

}  // namespace folium_ui::comments
