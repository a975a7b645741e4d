// Solving the homography between four point pairs by Gauss-Jordan elimination.

#include <folium/geom/perspective.hpp>

#include <algorithm>
#include <cmath>

namespace folium_geom::perspective {
namespace {

constexpr double kPivotMin = 1e-12;
constexpr double kWMin = 1e-12;
constexpr double kTolerance = 1e-6;

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

std::optional<Point> Homography::map(Point p) const {
  // The literal 1.0 stands in for h[8], which is not read: a matrix scaled to another h[8] has to
  // be divided by it before mapping.
  const double w = h[6] * p.x + h[7] * p.y + 1.0;
  // Both tests come before the division. A NaN w compares false with kWMin, so it is isfinite that
  // stops it.
  if (!std::isfinite(w) || std::fabs(w) < kWMin) return std::nullopt;
  const Point out{(h[0] * p.x + h[1] * p.y + h[2]) / w, (h[3] * p.x + h[4] * p.y + h[5]) / w};
  if (!finite(out)) return std::nullopt;
  return out;
}

std::optional<Homography> Homography::from_points(const Quad& source, const Quad& target) {
  for (int i = 0; i < 4; ++i) {
    if (!finite(source[i]) || !finite(target[i])) return std::nullopt;
  }

  // Eight equations in h0..h7 (h8 = 1), with the right-hand side in column 8.
  std::array<std::array<double, 9>, 8> a{};
  for (int i = 0; i < 4; ++i) {
    const double x = source[i].x, y = source[i].y, u = target[i].x, v = target[i].y;
    // Multiplying u = (h0 x + h1 y + h2) / w by w and moving the h6 and h7 terms to the left gives
    // this row. For (1, 0) onto (1000, 5) it is {1, 0, 1, 0, 0, 0, -1000, 0, 1000}.
    a[2 * i] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
    a[2 * i + 1] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
  }

  for (int col = 0; col < 8; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 8; ++r) {
      // Taking the largest entry limits rounding error and avoids zero pivots: with a unit square
      // starting at (0, 0), a[0][0] is 0. On a tie the lowest row wins, here row 4 over row 2.
      if (std::fabs(a[r][col]) >= std::fabs(a[pivot][col])) pivot = r;
    }
    // Written as a negation so that a NaN pivot is refused too.
    if (!(std::fabs(a[pivot][col]) >= kPivotMin)) return std::nullopt;
    std::swap(a[col], a[pivot]);
    // Rows above the pivot are cleared as well, so no back substitution is needed and each unknown
    // is a single division afterwards.
    for (int r = 0; r < 8; ++r) {
      if (r == col || a[r][col] == 0.0) continue;
      const double f = a[r][col] / a[col][col];
      for (int c = col; c < 9; ++c) a[r][c] -= f * a[col][c];
    }
  }

  Homography out;
  for (int i = 0; i < 8; ++i) {
    out.h[i] = a[i][8] / a[i][i];
    if (!std::isfinite(out.h[i])) return std::nullopt;
  }
  out.h[8] = 1.0;

  // Elimination can succeed on nearly singular input and still be wrong: the result
  // must reproduce its own points.
  for (int i = 0; i < 4; ++i) {
    const auto mapped = out.map(source[i]);
    if (!mapped) return std::nullopt;
    const Point t = target[i];
    const double tol = (std::max(std::fabs(t.x), std::fabs(t.y)) + 1.0) * kTolerance;
    if (!(std::fabs(mapped->x - t.x) <= tol) || !(std::fabs(mapped->y - t.y) <= tol)) {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace folium_geom::perspective
