#pragma once
// The determinant of a content matrix, the matrices too flat to place anything in, and a
// page offset taken back into the coordinates a matrix maps from.

#include <array>
#include <cmath>

#include "folium/content/matrix.hpp"

namespace folium_edit::plane {

inline double det(const folium_content::Matrix& m) { return m.a * m.d - m.b * m.c; }

// No area to place anything in: the determinant is not finite or all but zero.
inline bool singular(const folium_content::Matrix& m) {
  const double d = det(m);
  return !std::isfinite(d) || std::fabs(d) < 1e-12;
}

// The page offset (dx, dy) in the coordinates `m` maps from; `m` is not singular.
inline std::array<double, 2> offset_within(const folium_content::Matrix& m, double dx, double dy) {
  const double d = det(m);
  return {(m.d * dx - m.c * dy) / d, (m.a * dy - m.b * dx) / d};
}

}  // namespace folium_edit::plane
