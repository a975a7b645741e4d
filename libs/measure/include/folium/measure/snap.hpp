#pragma once
// The painted path geometry of a page that measurement points snap to, the search for the
// snap target near a point, and the 45-degree constraint.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/measure/error.hpp"

namespace folium_measure::snap {

using Point = std::array<double, 2>;
using Segment = std::array<Point, 2>;

// Limits of one page's geometry and of its walk.
inline constexpr std::size_t MAX_SEGMENTS = 20000;
inline constexpr std::size_t MAX_POINTS = 40000;
inline constexpr std::size_t MAX_CONTENT_BYTES = 16777216;
inline constexpr std::size_t MAX_STREAMS = 4096;
inline constexpr std::size_t MAX_DEPTH = 32;
inline constexpr std::size_t MAX_NEAR = 256;

enum class SnapKind : std::uint8_t { Endpoint, Midpoint, Intersection, Path };

struct Snap {
  Point point{};
  double distance = 0;
  SnapKind kind = SnapKind::Endpoint;
  friend bool operator==(const Snap&, const Snap&) = default;
};

struct SnapOptions {
  bool endpoints = true;
  bool midpoints = true;
  bool intersections = true;
  bool paths = true;
  friend bool operator==(const SnapOptions&, const SnapOptions&) = default;
};

struct Geometry {
  std::vector<Segment> segments;
  std::vector<Point> ends;
  std::vector<Point> mids;
  std::uint64_t skipped = 0;  // content streams that failed to decode
  bool truncated = false;     // a limit stopped the collection

  // The nearest target within `tolerance` user units of `at`.
  std::expected<std::optional<Snap>, MeasureError> snap(Point at, double tolerance,
                                                        const SnapOptions& options) const;
  // 257 or more segments lie within `tolerance` of `at`: the crossing search is cut short.
  bool intersection_limited(Point at, double tolerance) const;

  // Builders used while walking a page; each keeps the limits above.
  bool segment(Point a, Point b);
  void edge(Point a, Point b);
  void target(Point start, Point end, Point mid);
  void curve(Point p0, Point p1, Point p2, Point p3, int depth);

  friend bool operator==(const Geometry&, const Geometry&) = default;
};

// The painted geometry of page `page_index` in its user space.
std::expected<Geometry, MeasureError> geometry(const folium_cos::document::Document& doc,
                                               std::size_t page_index);

// `p` turned around `anchor` to the nearest multiple of 45 degrees, keeping its distance.
Point constrain(Point anchor, Point p);

}  // namespace folium_measure::snap
