// Ordering four corner points into a convex quadrilateral.

#include <folium/geom/perspective.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace folium_geom::perspective {
namespace {

// The IEEE total order, so that -0.0 sorts before +0.0 and ordering never depends on
// how an implementation treats equal angles of different signs.
bool total_less(double a, double b) {
  // Flipping all bits but the sign makes larger negative magnitudes sort lower. -0.0 becomes -1,
  // just below the 0 of +0.0.
  auto key = [](double d) {
    auto i = std::bit_cast<std::int64_t>(d);
    return i < 0 ? i ^ INT64_MAX : i;
  };
  return key(a) < key(b);
}

// Twice the signed area of triangle o, a, b; with y growing downwards it is positive when the path
// turns clockwise on screen.
double cross(Point o, Point a, Point b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

std::optional<Quad> order_quad(const Quad& points) {
  for (const Point& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  }
  double cx = 0, cy = 0;
  for (const Point& p : points) {
    cx += p.x;
    cy += p.y;
  }
  cx /= 4;
  cy /= 4;

  Quad q = points;
  std::array<double, 4> angle{};
  for (int i = 0; i < 4; ++i) angle[i] = std::atan2(q[i].y - cy, q[i].x - cx);
  for (int i = 1; i < 4; ++i) {
    // The insertion sort moves angles and points together, and the strict comparison leaves points
    // with equal angles in input order.
    for (int j = i; j > 0 && total_less(angle[j], angle[j - 1]); --j) {
      std::swap(angle[j], angle[j - 1]);
      std::swap(q[j], q[j - 1]);
    }
  }

  int first = 0;
  for (int i = 1; i < 4; ++i) {
    if (q[i].x + q[i].y < q[first].x + q[first].y) first = i;
  }
  // Rotating changes the starting corner but keeps the clockwise cycle.
  std::rotate(q.begin(), q.begin() + first, q.end());

  double min_x = q[0].x, max_x = q[0].x, min_y = q[0].y, max_y = q[0].y;
  for (const Point& p : q) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  const double s = std::max(max_x - min_x, max_y - min_y);
  const double s2 = s * s;
  double sum = 0;
  for (int i = 0; i < 4; ++i) {
    const double c = cross(q[i], q[(i + 1) % 4], q[(i + 2) % 4]);
    // Zero, negative and NaN turns all fail here. Four equal points give 0 > 0, and an s2 that
    // overflows to infinity cannot be exceeded.
    if (!(c > 1e-9 * s2)) return std::nullopt;
    sum += c;
  }
  // The four corner triangles cover the quadrilateral twice and each c is double a triangle, so
  // sum / 2 is twice the area.
  if (!(sum / 2 > 1e-6 * s2)) return std::nullopt;
  return q;
}

}  // namespace folium_geom::perspective
