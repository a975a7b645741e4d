#pragma once
// The refusal and the checks of numbers and white space that the measurement and the scale
// sources share.

#include <cmath>
#include <string>
#include <string_view>

#include "folium/measure/error.hpp"

namespace folium_measure::detail {

inline MeasureError bad(MeasureError::Kind kind) { return MeasureError::of(kind); }

inline bool in_range(double v) { return std::isfinite(v) && std::abs(v) <= 1e9; }

inline bool is_space(char32_t c) {
  return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

}  // namespace folium_measure::detail
