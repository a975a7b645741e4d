/*
 * Reads, inverts and applies affine matrices that map a point to (a*x + c*y + e, b*x + d*y + f),
 * giving nullopt instead of a matrix when the operands or the determinant are unusable.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/content/matrix.hpp"

namespace folium_content {

using folium_cos::object::Object;

std::optional<Matrix> Matrix::from_operands(std::span<const Object> ops) {
  if (ops.size() != 6) return std::nullopt;
  double v[6];
  for (std::size_t i = 0; i < 6; ++i) {
    if (ops[i].kind() != Object::Kind::Integer && ops[i].kind() != Object::Kind::Real)
      return std::nullopt;
    v[i] = *ops[i].as_f64();
  }
  return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

std::optional<Matrix> Matrix::invert() const {
  const double det = a * d - b * c;
  // {1, 2, 2, 4} has determinant 1*4 - 2*2 = 0, and every entry below is divided by it.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
  return Matrix{d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
}

Rect Matrix::bbox(const Rect& r) const {
  constexpr double big = std::numeric_limits<double>::max();
  // Starts inside out so that the first corner sets each side; an axis whose results are all NaN
  // stays that way, low above high.
  Rect out{big, big, -big, -big};
  const double xs[2] = {r.x0, r.x1};
  const double ys[2] = {r.y0, r.y1};
  for (double x : xs) {
    for (double y : ys) {
      const double tx = a * x + c * y + e;
      const double ty = b * x + d * y + f;
      if (!std::isnan(tx)) {
        out.x0 = std::min(out.x0, tx);
        out.x1 = std::max(out.x1, tx);
      }
      if (!std::isnan(ty)) {
        out.y0 = std::min(out.y0, ty);
        out.y1 = std::max(out.y1, ty);
      }
    }
  }
  return out;
}

}  // namespace folium_content
