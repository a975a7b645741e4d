/*
 * Shares a strip's width among tabs. Both entry points first make the widths finite and
 * non-negative; squeeze then takes the caller's choice of tabs, while fit chooses them itself and,
 * when even narrowed tabs do not fit, hides some and reserves room for an overflow button. Both
 * rely on squeeze_clean to shrink tabs under one common cap.
 */
#include "loom/ui/docking/tab_fit.hpp"

#include <algorithm>
#include <cmath>

namespace loom_ui::tabs {
namespace {

constexpr float kMaxWidth = 1e6f;

// An infinite or NaN width becomes 0, not the maximum.
float sanitize(float w) {
  if (!std::isfinite(w)) return 0.0f;
  return std::clamp(w, 0.0f, kMaxWidth);
}

// What a tab of natural width w takes under cap c: limited to the cap, but never below
// the minimum unless it is naturally narrower.
float capped(float w, float cap, float minimum) {
  return std::min(w, std::max(cap, std::min(w, minimum)));
}

std::vector<std::pair<std::size_t, float>> squeeze_clean(const std::vector<float>& w,
                                                         std::span<const std::size_t> chosen,
                                                         float available, float minimum) {
  float widest = minimum;
  for (std::size_t i : chosen) widest = std::max(widest, w[i]);
  auto total_at = [&](float cap) {
    double sum = 0;
    for (std::size_t i : chosen) sum += capped(w[i], cap, minimum);
    return sum;
  };
  float cap = widest;
  if (total_at(cap) > available) {
    float low = minimum, high = widest;
    // Bisects for the widest common cap that still fits. Widths 100, 200 and 300 in 450 with
    // minimum 50 give a cap of about 175, so the first tab keeps its 100. If not even the minimum
    // fits, low does not move and the cap is the minimum.
    for (int step = 0; step < 32; ++step) {
      const float mid = (high - low) * 0.5f + low;
      if (total_at(mid) <= available)
        low = mid;
      else
        high = mid;
    }
    cap = low;
  }
  std::vector<std::pair<std::size_t, float>> out;
  out.reserve(chosen.size());
  // Keeps the sum within available where the cap could not: three tabs of 100 with minimum 80 in
  // 200 get 80, 80 and 40.
  double left = available;
  for (std::size_t i : chosen) {
    const double width = std::min<double>(capped(w[i], cap, minimum), left);
    left = std::max(0.0, left - width);
    out.emplace_back(i, static_cast<float>(width));
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::size_t, float>> squeeze(std::span<const float> widths,
                                                   std::span<const std::size_t> chosen,
                                                   float available, float minimum) {
  std::vector<float> w(widths.size());
  std::transform(widths.begin(), widths.end(), w.begin(), sanitize);
  // Indices past the end are dropped, so the result can be shorter than chosen.
  std::vector<std::size_t> valid;
  valid.reserve(chosen.size());
  for (std::size_t i : chosen)
    if (i < w.size()) valid.push_back(i);
  return squeeze_clean(w, valid, sanitize(available), sanitize(minimum));
}

TabFit fit(std::span<const float> widths, std::size_t active, float available, float minimum,
           float overflow_button) {
  TabFit out;
  const std::size_t n = widths.size();
  if (n == 0) return out;
  std::vector<float> w(n);
  std::transform(widths.begin(), widths.end(), w.begin(), sanitize);
  const float width = sanitize(available);
  const float m = sanitize(minimum);
  const float button = sanitize(overflow_button);

  double natural = 0, narrowed = 0;
  for (float x : w) {
    natural += x;
    narrowed += std::min(x, m);
  }
  if (natural <= width) {
    for (std::size_t i = 0; i < n; ++i) out.visible.emplace_back(i, w[i]);
    return out;
  }
  if (n == 1) {
    out.visible.emplace_back(0, width);
    return out;
  }
  std::vector<std::size_t> chosen;
  if (narrowed <= width) {
    for (std::size_t i = 0; i < n; ++i) chosen.push_back(i);
    out.visible = squeeze_clean(w, chosen, width, m);
    return out;
  }

  // Limited to the strip so that share cannot go negative.
  const float reserve = std::min(button, width);
  const double share = static_cast<double>(width) - reserve;
  const std::size_t shown = std::min(active, n - 1);
  std::vector<bool> pick(n, false);
  pick[shown] = true;
  // The shown tab is charged first and stays even if it alone exceeds the share. With four tabs of
  // 100, minimum 80, share 220 and active 3, tab 3 costs 80, tab 0 makes it 160, and tabs 1 and 2
  // are hidden.
  double cost = std::min(w[shown], m);
  for (std::size_t i = 0; i < n; ++i) {
    if (i == shown) continue;
    const double c = std::min(w[i], m);
    if (cost + c <= share) {
      pick[i] = true;
      cost += c;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (pick[i])
      chosen.push_back(i);
    else
      out.hidden.push_back(i);
  }
  out.visible = squeeze_clean(w, chosen, static_cast<float>(share), m);
  out.overflow = out.hidden.empty() ? 0.0f : reserve;
  return out;
}

}  // namespace loom_ui::tabs
