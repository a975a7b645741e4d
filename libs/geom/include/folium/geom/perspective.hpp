#pragma once
// Plane geometry for straightening photographed pages: ordering four detected corners
// and solving the perspective transform between two quadrilaterals. Pure functions on
// doubles in image coordinates (y grows downwards); degenerate input gives nothing.

#include <array>
#include <optional>

namespace folium_geom::perspective {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

using Quad = std::array<Point, 4>;

// A 3 x 3 projective matrix in row order, h[8] always 1: (x, y) maps to
// ((h0 x + h1 y + h2) / w, (h3 x + h4 y + h5) / w) with w = h6 x + h7 y + 1.
struct Homography {
  std::array<double, 9> h{1, 0, 0, 0, 1, 0, 0, 0, 1};

  // The homography taking each source point onto the target point at the same index;
  // nothing when a coordinate is not finite, the system is singular, or the solution
  // does not reproduce its own points within (max(|u|, |v|) + 1) * 1e-6.
  static std::optional<Homography> from_points(const Quad& source, const Quad& target);

  // The image of `p`; nothing when w is not finite or |w| < 1e-12, or the image is not finite.
  std::optional<Point> map(Point p) const;
};

// The four points as a convex quadrilateral, clockwise on screen and starting at the
// point with the smallest x + y (top-left, top-right, bottom-right, bottom-left for an
// upright page); nothing when a coordinate is not finite or the points do not form a
// convex quadrilateral that is thick and large enough relative to its extent.
std::optional<Quad> order_quad(const Quad& points);

}  // namespace folium_geom::perspective
