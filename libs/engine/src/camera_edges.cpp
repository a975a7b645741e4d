// Finding a sheet of paper in a photo: the picture reduced and smoothed, its edges thinned,
// straight lines voted for, and the pair of across and the pair of down lines that enclose
// the largest well-supported quadrilateral, its corners then fitted to the edge points.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "folium/engine/camera.hpp"

namespace folium_engine::camera_edges {

namespace {

using folium_geom::perspective::order_quad;
using folium_geom::perspective::Point;

// Turns an RGBA photo into four page corners in the photo's own pixel scale. detect_document runs
// the steps in a fixed order: a reduced grey image, two blurs, thinned edge points, voted lines,
// the best-scoring quadrilateral, then a corner fit. Everything between the reduction and the
// final scaling is in pixels of the reduced image, so limits such as 3 or 6 pixels refer to that
// size. The edge map is built once and then only read, by the voting, the scoring and the fit. A
// step that finds nothing ends the search with nullopt, except refine, which hands back the
// corners it was given.
constexpr double kPi = std::numbers::pi;
// How far from the gradient direction a vote spreads, and how far a peak suppresses, in
// whole degrees and rho cells.
constexpr int kSpread = 6;
// Bounds the pair-of-pairs search in best_quadrilateral: 24 lines split 12 and 12 give 66 × 66 =
// 4356 candidates at worst.
constexpr int kMaxLines = 24;
// Radians, about 20 degrees to either side.
constexpr double kAgree = 0.35;

// The size must be at least 1, or the upper bound would fall below the lower one; callers return
// early for empty images. Out-of-range neighbours thus repeat the border pixel.
std::uint32_t clamp_index(std::int64_t v, std::uint32_t size) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, std::int64_t{size} - 1));
}

// Whether an edge's direction and the side's normal angle agree modulo π.
bool agrees(float direction, float theta, bool inclusive) {
  constexpr auto pi = static_cast<float>(kPi);
  // fmod keeps the sign of its first argument, so a negative remainder is moved into 0 to π. Both
  // ends of that range count as close: a difference of 3.1 is only 0.04 short of π and agrees, so
  // a dark-to-light and a light-to-dark edge match the same side.
  float d = std::fmod(direction - theta, pi);
  if (d < 0) d += pi;
  if (inclusive) return d <= static_cast<float>(kAgree) || d >= pi - static_cast<float>(kAgree);
  return d < static_cast<float>(kAgree) || d > pi - static_cast<float>(kAgree);
}

// The side's unit direction and its normal angle, as the votes measured it.
struct Side {
  Point a, b;
  double length = 0;
  double ux = 0, uy = 0;
  float theta = 0;
  // A zero-length side keeps a zero direction and a meaningless theta, so users test the length
  // first.
  Side(Point from, Point to) : a(from), b(to) {
    length = std::hypot(to.x - from.x, to.y - from.y);
    if (length > 0) {
      ux = (to.x - from.x) / length;
      uy = (to.y - from.y) / length;
    }
    // The normal is (-uy, ux). A side running right, (1, 0), gets π/2, which is the gradient
    // direction across a horizontal edge.
    theta = static_cast<float>(std::atan2(ux, -uy));
  }
};

// Samples points along the side and returns the share, 0 to 1, that have a matching edge point
// close by.
double side_support(const Side& side, const EdgeMap& edges) {
  if (side.length < 1) return 0;
  // About one sample per two pixels, within 8 to 200: a side of 100 takes 50 samples, one of 10
  // takes 8.
  const int n = static_cast<int>(std::trunc(std::clamp(side.length / 2, 8.0, 200.0)));
  int supported = 0;
  for (int i = 0; i < n; ++i) {
    // Keeps samples off the outer 5% at each end, where the edges of the adjoining side would
    // interfere.
    const double t = 0.05 + 0.9 * (i + 0.5) / n;
    const double qx = side.a.x + t * (side.b.x - side.a.x);
    const double qy = side.a.y + t * (side.b.y - side.a.y);
    // Looks up to two pixels to either side along the normal. The break makes a sample count once
    // however many edge points match.
    for (int k = 2; k >= -2; --k) {
      const double px = std::round(qx + k * side.uy);
      const double py = std::round(qy - k * side.ux);
      // Written as a negated test so that NaN is rejected too, before the casts to unsigned.
      if (!(px >= 0 && py >= 0 && px < edges.width && py < edges.height)) continue;
      const auto& edge = edges.at(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
      if (edge && agrees(edge->direction, side.theta, false)) {
        ++supported;
        break;
      }
    }
  }
  return static_cast<double>(supported) / n;
}

// Solves x·cos + y·sin = rho for both lines by Cramer's rule; det is the sine of the angle between
// them, near zero for parallel lines. Angle 0 with rho 10 and angle π/2 with rho 20 meet at (10,
// 20).
std::optional<Point> intersect(const Line& a, const Line& b) {
  const double det = std::cos(a.angle) * std::sin(b.angle) - std::sin(a.angle) * std::cos(b.angle);
  if (std::abs(det) < 1e-6) return std::nullopt;
  const double x = (a.rho * std::sin(b.angle) - b.rho * std::sin(a.angle)) / det;
  const double y = (std::cos(a.angle) * b.rho - std::cos(b.angle) * a.rho) / det;
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return Point{x, y};
}

// Shoelace formula, so the corners must follow the outline; the absolute value makes the winding
// direction irrelevant.
double area(const Corners& q) {
  double sum = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const Point& p = q[i];
    const Point& r = q[(i + 1) % 4];
    sum += p.x * r.y - r.x * p.y;
  }
  return std::abs(sum) / 2;
}

// The score of the four lines' quadrilateral, or none when it fails a test.
std::optional<std::pair<Corners, double>> candidate(const Line& hi, const Line& hj, const Line& vk,
                                                    const Line& vl, const EdgeMap& edges) {
  // Pairs the lines so that consecutive points share a line, walking round the shape.
  const auto p1 = intersect(hi, vk);
  const auto p2 = intersect(hi, vl);
  const auto p3 = intersect(hj, vl);
  const auto p4 = intersect(hj, vk);
  if (!p1 || !p2 || !p3 || !p4) return std::nullopt;
  const auto ordered = order_quad({*p1, *p2, *p3, *p4});
  if (!ordered) return std::nullopt;
  const double w = edges.width, h = edges.height;
  for (const Point& p : *ordered)
    if (p.x < -0.02 * w || p.x > 1.02 * w || p.y < -0.02 * h || p.y > 1.02 * h) return std::nullopt;
  // The sheet must fill at least 12% of the image: 14400 pixels of a 400 by 300 one.
  const double a = area(*ordered);
  if (a < 0.12 * w * h) return std::nullopt;
  double total = 0;
  for (std::size_t s = 0; s < 4; ++s) {
    const double support = side_support(Side((*ordered)[s], (*ordered)[(s + 1) % 4]), edges);
    // Each side must pass alone, so three strong sides cannot carry a weak fourth.
    if (support < 0.55) return std::nullopt;
    total += support;
  }
  const double mean = total / 4;
  // Squaring the support lets clear edges beat mere size: area 50000 at 0.9 scores 40500, above
  // area 60000 at 0.8 with 38400.
  return std::pair{*ordered, a * mean * mean};
}

// The line fitted through the edge points along one side, as a point and a direction.
struct Fitted {
  Point p;
  double dx = 1, dy = 0;
};

// Collects matching edge points near the side and fits a line by least perpendicular distance.
// Gives none when too few points remain.
std::optional<Fitted> fit_side(const Side& side, const EdgeMap& edges) {
  if (side.length < 3) return std::nullopt;
  // The box is widened by the same 3 pixels that the distance test below allows, then clipped to
  // the image.
  const auto y0 = static_cast<std::int64_t>(std::floor(std::min(side.a.y, side.b.y))) - 3;
  const auto y1 = static_cast<std::int64_t>(std::ceil(std::max(side.a.y, side.b.y))) + 3;
  const auto x0 = static_cast<std::int64_t>(std::floor(std::min(side.a.x, side.b.x))) - 3;
  const auto x1 = static_cast<std::int64_t>(std::ceil(std::max(side.a.x, side.b.x))) + 3;
  const std::int64_t row0 = std::max<std::int64_t>(y0, 0);
  const std::int64_t row1 = std::min<std::int64_t>(y1, std::int64_t{edges.height} - 1);
  const std::int64_t col0 = std::max<std::int64_t>(x0, 0);
  const std::int64_t col1 = std::min<std::int64_t>(x1, std::int64_t{edges.width} - 1);
  if (row0 > row1 || col0 > col1) return std::nullopt;
  std::vector<Point> points;
  for (std::int64_t y = row0; y <= row1; ++y)
    for (std::int64_t x = col0; x <= col1; ++x) {
      const auto& edge = edges.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      if (!edge || !agrees(edge->direction, side.theta, true)) continue;
      const double rx = static_cast<double>(x) - side.a.x, ry = static_cast<double>(y) - side.a.y;
      // The direction has unit length, so this cross product is the distance from the side in
      // pixels.
      if (std::abs(side.ux * ry - side.uy * rx) > 3) continue;
      const double along = (rx * side.ux + ry * side.uy) / side.length;
      if (along < 0.05 || along > 0.95) continue;
      points.push_back({static_cast<double>(x), static_cast<double>(y)});
    }
  if (points.size() < 10) return std::nullopt;
  double mx = 0, my = 0;
  for (const Point& p : points) mx += p.x, my += p.y;
  mx /= static_cast<double>(points.size());
  my /= static_cast<double>(points.size());
  double sxx = 0, sxy = 0, syy = 0;
  for (const Point& p : points) {
    sxx += (p.x - mx) * (p.x - mx);
    sxy += (p.x - mx) * (p.y - my);
    syy += (p.y - my) * (p.y - my);
  }
  // Angle of the points' main axis. Unlike fitting y against x, it handles vertical sides: with
  // sxx and sxy zero, atan2 gives π and the angle is π/2.
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  return Fitted{{mx, my}, std::cos(angle), std::sin(angle)};
}

}  // namespace

// Weights 1-2-1 by 1-2-1 add up to 16, and the factor 0.0625 restores the brightness. Results go
// to a separate buffer so that neighbours are read unsmoothed.
GreyImage blur(const GreyImage& image) {
  GreyImage out{std::vector<float>(image.samples.size()), image.width, image.height};
  if (image.width == 0 || image.height == 0) return out;
  const std::uint32_t w = image.width, h = image.height;
  const auto at = [&](std::int64_t x, std::int64_t y) {
    return image.samples[std::size_t{clamp_index(y, h)} * w + clamp_index(x, w)];
  };
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::int64_t X = x, Y = y;
      const float sum = at(X - 1, Y - 1) + 2 * at(X, Y - 1) + at(X + 1, Y - 1) + 2 * at(X - 1, Y) +
                        4 * at(X, Y) + 2 * at(X + 1, Y) + at(X - 1, Y + 1) + 2 * at(X, Y + 1) +
                        at(X + 1, Y + 1);
      out.samples[std::size_t{y} * w + x] = sum * 0.0625F;
    }
  return out;
}

std::optional<GreyImage> working_image(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                       std::uint32_t height) {
  if (width < 16 || height < 16) return std::nullopt;
  const std::uint64_t pixels = std::uint64_t{width} * height;  // below 2^64: both are 32-bit
  // Dividing the byte count avoids multiplying pixels by 4; the remainder test then rejects a
  // trailing partial pixel.
  if (pixels >= (std::uint64_t{1} << 62) || rgba.size() / 4 != pixels || rgba.size() % 4 != 0)
    return std::nullopt;
  const std::uint32_t longer = std::max(width, height);
  // Rounds up so the longer side ends at 400 or less: 4000 gives step 10 and 400 blocks, 1000
  // gives step 3 and 334.
  const std::uint32_t step = std::max<std::uint32_t>(1, (longer + 399) / 400);
  GreyImage out;
  out.width = (width + step - 1) / step;
  out.height = (height + step - 1) / step;
  out.samples.assign(std::size_t{out.width} * out.height, 0);
  std::vector<float> row_sum(out.width);
  for (std::uint32_t by = 0; by < out.height; ++by) {
    std::fill(row_sum.begin(), row_sum.end(), 0.0F);
    const std::uint32_t y_end = std::min(height, (by + 1) * step);
    for (std::uint32_t y = by * step; y < y_end; ++y) {
      const std::uint8_t* row = rgba.data() + std::size_t{y} * width * 4;
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + std::size_t{x} * 4;
        // Lays the pixel over white, for colours already multiplied by alpha: all four bytes zero
        // gives 255 per channel, not black.
        const float white = 255.0F - static_cast<float>(p[3]);
        row_sum[x / step] += 0.299F * (static_cast<float>(p[0]) + white) +
                             0.587F * (static_cast<float>(p[1]) + white) +
                             0.114F * (static_cast<float>(p[2]) + white);
      }
    }
    for (std::uint32_t bx = 0; bx < out.width; ++bx) {
      // Blocks at the right and bottom may be cut short, so the divisor is the real pixel count:
      // width 1000 at step 3 leaves one column in the last block.
      const std::uint32_t cols = std::min(width, (bx + 1) * step) - bx * step;
      const std::uint32_t rows = y_end - by * step;
      out.samples[std::size_t{by} * out.width + bx] = row_sum[bx] / static_cast<float>(cols * rows);
    }
  }
  return out;
}

EdgeMap edge_points(const GreyImage& smoothed) {
  const std::uint32_t w = smoothed.width, h = smoothed.height;
  EdgeMap map{std::vector<std::optional<Edge>>(smoothed.samples.size()), w, h};
  if (w == 0 || h == 0) return map;
  const auto at = [&](std::int64_t x, std::int64_t y) {
    return smoothed.samples[std::size_t{clamp_index(y, h)} * w + clamp_index(x, w)];
  };
  std::vector<Edge> gradient(smoothed.samples.size());
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::int64_t X = x, Y = y;
      // Sobel differences; the gradient points towards the brighter side, across the edge.
      const float gx = (at(X + 1, Y - 1) + 2 * at(X + 1, Y) + at(X + 1, Y + 1)) -
                       (at(X - 1, Y - 1) + 2 * at(X - 1, Y) + at(X - 1, Y + 1));
      const float gy = (at(X - 1, Y + 1) + 2 * at(X, Y + 1) + at(X + 1, Y + 1)) -
                       (at(X - 1, Y - 1) + 2 * at(X, Y - 1) + at(X + 1, Y - 1));
      gradient[std::size_t{y} * w + x] = {std::hypot(gx, gy), std::atan2(gy, gx)};
    }
  std::vector<float> finite;
  finite.reserve(gradient.size());
  for (const Edge& e : gradient)
    if (std::isfinite(e.magnitude)) finite.push_back(e.magnitude);
  float threshold = 24;
  if (!finite.empty()) {
    const std::size_t index = finite.size() * 98 / 100;
    // Reorders only the copy. Non-finite values were left out because NaN would break the ordering
    // that nth_element relies on.
    std::nth_element(finite.begin(), finite.begin() + static_cast<std::ptrdiff_t>(index), finite.end());
    // A quarter of the 98th percentile, but never under 24: a percentile of 200 gives 50, one of
    // 60 gives 24.
    threshold = std::max(24.0F, 0.25F * finite[index]);
  }
  const auto magnitude = [&](std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0.0F;
    return gradient[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)].magnitude;
  };
  // Adding 2 to the index rather than subtracting it from the size avoids unsigned wrap-around on
  // tiny images.
  for (std::uint32_t y = 2; y + 2 < h; ++y)
    for (std::uint32_t x = 2; x + 2 < w; ++x) {
      const Edge& e = gradient[std::size_t{y} * w + x];
      if (!(e.magnitude >= threshold)) continue;
      // Rounds the gradient to one of eight neighbours: 20 degrees becomes (1, 0).
      const auto dx = static_cast<std::int64_t>(std::round(std::cos(e.direction)));
      const auto dy = static_cast<std::int64_t>(std::round(std::sin(e.direction)));
      const std::int64_t X = x, Y = y;
      // Keeps only ridge points; with >=, two equal neighbours both survive rather than both
      // vanishing.
      if (e.magnitude >= magnitude(X + dx, Y + dy) && e.magnitude >= magnitude(X - dx, Y - dy))
        map.points[std::size_t{y} * w + x] = e;
    }
  return map;
}

std::vector<Line> strongest_lines(const EdgeMap& edges) {
  const double diagonal = std::hypot(static_cast<double>(edges.width), static_cast<double>(edges.height));
  // Rho lies between -d and d, so columns are shifted by d: a 400 by 300 image has d = 500 and
  // 1001 columns.
  const auto d = static_cast<std::int64_t>(std::ceil(diagonal));
  const std::int64_t cols = 2 * d + 1;
  std::vector<float> acc(static_cast<std::size_t>(180 * cols), 0.0F);
  std::array<std::pair<double, double>, 180> trig{};
  for (int k = 0; k < 180; ++k) trig[static_cast<std::size_t>(k)] = {std::cos(k * kPi / 180), std::sin(k * kPi / 180)};
  for (std::uint32_t y = 0; y < edges.height; ++y)
    for (std::uint32_t x = 0; x < edges.width; ++x) {
      const auto& edge = edges.at(x, y);
      if (!edge) continue;
      double degrees = std::fmod(static_cast<double>(edge->direction) * 180 / kPi, 180.0);
      if (degrees < 0) degrees += 180;
      // May round to 180, which the modulo below turns into row 0.
      const auto t = static_cast<std::int64_t>(std::round(degrees));
      // Each point votes only near its own gradient direction, in 13 of the 180 rows, weighted by
      // magnitude.
      for (std::int64_t k = t - kSpread; k <= t + kSpread; ++k) {
        const auto a = static_cast<std::size_t>(((k % 180) + 180) % 180);
        const auto r = static_cast<std::int64_t>(std::round(trig[a].first * x + trig[a].second * y)) + d;
        if (r >= 0 && r < cols) acc[a * static_cast<std::size_t>(cols) + static_cast<std::size_t>(r)] += edge->magnitude;
      }
    }
  float greatest = 0;
  for (const float v : acc)
    if (!std::isnan(v)) greatest = std::max(greatest, v);
  const float floor = 0.08F * greatest;
  std::vector<Line> lines;
  for (int found = 0; found < kMaxLines; ++found) {
    std::size_t best = 0;
    // strong_order ranks every float, NaN included, and >= lets the last of equal cells win.
    for (std::size_t i = 1; i < acc.size(); ++i)
      if (std::strong_order(acc[i], acc[best]) >= 0) best = i;
    const float value = acc[best];
    if (!(value > 0) || value < floor) break;
    const auto a = static_cast<std::int64_t>(best / static_cast<std::size_t>(cols));
    const auto r = static_cast<std::int64_t>(best % static_cast<std::size_t>(cols));
    lines.push_back({static_cast<double>(a) * kPi / 180, static_cast<double>(r - d)});
    // Clears the area round the peak so that the next pass finds a different line, not its
    // neighbour.
    for (std::int64_t row = a - kSpread; row <= a + kSpread; ++row) {
      std::int64_t rr = row, centre = r;
      // Past either end of the angle range the same line reappears with rho negated. With d = 500,
      // column 620 (rho 120) becomes column 380 (rho -120).
      if (row < 0 || row > 179) {
        rr = row < 0 ? row + 180 : row - 180;
        centre = 2 * d - r;
      }
      for (std::int64_t c = centre - kSpread; c <= centre + kSpread; ++c)
        if (c >= 0 && c < cols) acc[static_cast<std::size_t>(rr * cols + c)] = 0;
    }
  }
  return lines;
}

// The angle is that of the normal, so 90 degrees means a horizontal line; 45 and 135 both count as
// across.
bool runs_across(const Line& line) {
  return std::abs(line.angle * 180 / kPi - 90) <= 45;
}

std::optional<Corners> best_quadrilateral(const std::vector<Line>& lines, const EdgeMap& edges) {
  std::vector<Line> across, down;
  for (const Line& line : lines) (runs_across(line) ? across : down).push_back(line);
  if (across.empty() || down.empty()) return std::nullopt;
  std::optional<std::pair<Corners, double>> best;
  for (std::size_t i = 0; i < across.size(); ++i)
    for (std::size_t j = i + 1; j < across.size(); ++j)
      for (std::size_t k = 0; k < down.size(); ++k)
        for (std::size_t l = k + 1; l < down.size(); ++l) {
          auto found = candidate(across[i], across[j], down[k], down[l], edges);
          // Ties keep the earlier candidate. A group with a single line forms no pair, so the
          // result stays empty.
          if (found && (!best || found->second > best->second)) best = std::move(found);
        }
  if (!best) return std::nullopt;
  return best->first;
}

// All or nothing: one failed fit, or one implausible corner, returns the original quad unchanged.
Corners refine(const Corners& quad, const EdgeMap& edges) {
  std::array<Fitted, 4> fitted{};
  for (std::size_t s = 0; s < 4; ++s) {
    auto line = fit_side(Side(quad[s], quad[(s + 1) % 4]), edges);
    if (!line) return quad;
    fitted[s] = *line;
  }
  Corners moved{};
  for (std::size_t i = 0; i < 4; ++i) {
    // Side i starts at corner i, so that corner is where side i-1 and side i meet; i + 3 avoids a
    // negative index.
    const Fitted& a = fitted[(i + 3) % 4];
    const Fitted& b = fitted[i];
    const double cross = a.dx * b.dy - a.dy * b.dx;
    if (std::abs(cross) < 1e-6) return quad;
    const double t = ((b.p.x - a.p.x) * b.dy - (b.p.y - a.p.y) * b.dx) / cross;
    const Point p{a.p.x + t * a.dx, a.p.y + t * a.dy};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return quad;
    // A corner that jumps more than 6 pixels suggests a fit to some other edge.
    if (std::hypot(p.x - quad[i].x, p.y - quad[i].y) > 6) return quad;
    moved[i] = p;
  }
  return order_quad(moved).value_or(quad);
}

std::optional<Corners> detect_document(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                       std::uint32_t height) {
  auto grey = working_image(rgba, width, height);
  if (!grey) return std::nullopt;
  const GreyImage smoothed = blur(blur(*grey));
  const EdgeMap edges = edge_points(smoothed);
  const auto quad = best_quadrilateral(strongest_lines(edges), edges);
  if (!quad) return std::nullopt;
  const Corners refined = refine(*quad, edges);
  const double f = static_cast<double>(std::max(width, height)) /
                   static_cast<double>(std::max(grey->width, grey->height));
  Corners out{};
  // Adds half a pixel to go from index to pixel centre before scaling: index 20 at factor 10
  // becomes 205.
  for (std::size_t i = 0; i < 4; ++i) out[i] = {(refined[i].x + 0.5) * f, (refined[i].y + 0.5) * f};
  return out;
}

}  // namespace folium_engine::camera_edges
