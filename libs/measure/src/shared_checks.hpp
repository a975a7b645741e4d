#pragma once
// The refusal and the checks of numbers and white space that the measurement and the scale
// sources share.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "folium/measure/error.hpp"

namespace folium_measure::detail {

inline MeasureError bad(MeasureError::Kind kind) { return MeasureError::of(kind); }

inline bool in_range(double v) { return std::isfinite(v) && std::abs(v) <= 1e9; }

inline bool point_in_range(const std::array<double, 2>& p) { return in_range(p[0]) && in_range(p[1]); }

// The points a measurement is taken over: at most 2048 of them, each in range.
inline bool points_in_range(const std::vector<std::array<double, 2>>& points) {
  return points.size() <= 2048 && std::ranges::all_of(points, point_in_range);
}

inline bool is_space(char32_t c) {
  return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

}  // namespace folium_measure::detail
