// Flows: axis-aligned glyphs go into one flow per quarter-turn, rotated glyphs into one flow per
// direction, and runs of glyphs that turn gradually (text set along a curve, or a line with a
// tilted glyph) into curved runs that are unrolled onto a straight line. Each flow is laid out
// in a frame where it reads left to right with lines stacked downwards.

#include "folium/render/text/flows.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <string_view>

#include "text/float_order.hpp"
#include "text/layout_parts.hpp"

namespace folium_render::text {

namespace {

// A smaller component of a direction above this makes a glyph rotated.
constexpr double rotated_limit = 0.15;

using detail::nan_max;
using detail::nan_min;
using detail::same_direction;

double along(Vector2d d, Point p) noexcept { return d.x * p.x + d.y * p.y; }
double across(Vector2d d, Point p) noexcept { return d.x * p.y - d.y * p.x; }

// A glyph measured with a direction: start and end along it, and its corners' extent across.
struct Span {
  double start;
  double end;
  double lo;  // smallest across
  double hi;  // largest across

  [[nodiscard]] double extent() const noexcept { return hi - lo; }
  [[nodiscard]] double centre() const noexcept { return (lo + hi) / 2.0; }
  [[nodiscard]] double first() const noexcept { return nan_min(start, end); }
  [[nodiscard]] double last() const noexcept { return nan_max(start, end); }
};

Span measure(const TextGlyph& g, Vector2d d) noexcept {
  const auto& q = g.quad;
  Span s{(along(d, q[0]) + along(d, q[3])) / 2.0, (along(d, q[1]) + along(d, q[2])) / 2.0,
         across(d, q[0]), across(d, q[0])};
  for (std::size_t i = 1; i < 4; ++i) {
    s.lo = nan_min(s.lo, across(d, q[i]));
    s.hi = nan_max(s.hi, across(d, q[i]));
  }
  return s;
}

bool is_rotated(Vector2d d) noexcept {
  return nan_min(std::fabs(d.y), std::fabs(d.x)) > rotated_limit;
}

// Glyph b continues glyph a on a (possibly curving) line: a turn below 45 degrees, centres
// within half a height across, and b starting near a's end along a's direction.
bool continues(const CapturedGlyph& a, const CapturedGlyph& b) noexcept {
  const Vector2d da = a.direction;
  const Vector2d db = b.direction;
  if (!(std::fabs(da.x * db.y - da.y * db.x) < da.x * db.x + da.y * db.y)) return false;
  const Span sa = measure(a.glyph, da);
  const Span sb_own = measure(b.glyph, db);
  const Span sb = (da.x == db.x && da.y == db.y) ? sb_own : measure(b.glyph, da);
  const double h = nan_max(nan_min(sa.extent(), sb_own.extent()), 0.1);
  if (!(std::fabs(sb.centre() - sa.centre()) < h / 2.0)) return false;
  const double b_lo = sb.first();
  if (!(b_lo - sa.last() < 3.0 * h)) return false;
  return b_lo > sa.first() - 2.0 * h;
}

std::size_t quarter_index(const CapturedGlyph& g) noexcept {
  return g.quarter <= 3 ? g.quarter : quarter_of(g.direction);
}

Rect narrow(double x0, double y0, double x1, double y1) noexcept {
  return Rect{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
              static_cast<float>(y1)};
}

struct Group {
  Vector2d direction;
  std::vector<std::uint64_t> indices;
};

Flow lay_out_group(std::span<const CapturedGlyph> glyphs, const Group& group) {
  std::vector<Rect> boxes;
  boxes.reserve(group.indices.size());
  for (const std::uint64_t i : group.indices) {
    const Span s = measure(glyphs[i].glyph, group.direction);
    boxes.push_back(narrow(s.first(), s.lo, s.last(), s.hi));
  }
  return arrange_flow(glyphs, group.indices, std::move(boxes), false, 0);
}

// A curved run unrolled: each glyph is placed after the previous one by their distance along
// the previous glyph's direction, and shifted across by the change of their centres.
Flow lay_out_curve(std::span<const CapturedGlyph> glyphs, const std::vector<std::uint64_t>& run) {
  std::vector<Rect> boxes;
  boxes.reserve(run.size());
  double x = 0.0;
  double s = 0.0;
  for (std::size_t k = 0; k < run.size(); ++k) {
    const CapturedGlyph& g = glyphs[run[k]];
    if (k > 0) {
      const CapturedGlyph& prev = glyphs[run[k - 1]];
      const Span here = measure(g.glyph, prev.direction);
      const Span before = measure(prev.glyph, prev.direction);
      x += here.first() - before.first();
      s += here.centre() - before.centre();
    }
    const Span own = measure(g.glyph, g.direction);
    const double w = std::fabs(own.end - own.start);
    const double j = own.extent() / 2.0;
    boxes.push_back(narrow(x, s - j, x + w, s + j));
  }
  return arrange_flow(glyphs, run, std::move(boxes), false, 0);
}

std::vector<Flow> main_flows(std::span<const CapturedGlyph> glyphs,
                             const std::array<std::vector<std::uint64_t>, 4>& buckets, float width,
                             float height) {
  std::vector<Flow> flows;
  for (std::size_t q = 0; q < 4; ++q) {
    const std::vector<std::uint64_t>& bucket = buckets[q];
    if (bucket.empty()) continue;
    // Boxes, texts and the top edge in one pass over the glyphs: the buckets only hold
    // indices of the list, so none needs the checks of `arrange_flow`.
    std::vector<Rect> boxes;
    std::vector<std::string_view> texts;
    boxes.reserve(bucket.size());
    texts.reserve(bucket.size());
    float top = std::numeric_limits<float>::infinity();
    for (const std::uint64_t i : bucket) {
      const TextGlyph& g = glyphs[i].glyph;
      boxes.push_back(quarter_box(g.rect, q, width, height));
      texts.emplace_back(g.text);
      // The top starts as a number and only takes numbers, so a plain minimum passes over
      // an edge that is not one.
      if (g.rect.y0 < top) top = g.rect.y0;
    }
    flows.push_back(layout::arrange_prepared(bucket, boxes, texts, top, true,
                                             static_cast<std::uint8_t>(q)));
  }
  std::stable_sort(flows.begin(), flows.end(),
                   [](const Flow& a, const Flow& b) { return detail::total_less(a.top, b.top); });
  return flows;
}

std::uint64_t smallest_rank(const Flow& f, const std::vector<std::uint64_t>& ranks) noexcept {
  std::uint64_t key = unranked;
  for (const std::uint64_t i : f.order) {
    if (i < ranks.size()) key = std::min(key, ranks[i]);
  }
  return key;
}

}  // namespace

Rect quarter_box(const Rect& r, std::size_t quarter, float w, float h) noexcept {
  switch (quarter) {
    case 1:
      return Rect{r.y0, w - r.x1, r.y1, w - r.x0};
    case 2:
      return Rect{w - r.x1, h - r.y1, w - r.x0, h - r.y0};
    case 3:
      return Rect{h - r.y1, r.x0, h - r.y0, r.x1};
    default:
      return r;
  }
}

Flows build_flows(std::span<const CapturedGlyph> glyphs, float width, float height) {
  Flows out;
  const std::size_t n = glyphs.size();

  std::array<std::vector<std::uint64_t>, 4> buckets;
  // A bucket gets room for every glyph left when its first glyph comes: nearly always one
  // bucket holds the whole page.
  const auto to_bucket = [&](std::uint64_t i) {
    std::vector<std::uint64_t>& bucket = buckets[quarter_index(glyphs[i])];
    if (bucket.empty()) bucket.reserve(n - i);
    bucket.push_back(i);
  };
  // Nearly every page has no rotated glyph: its glyphs go into their buckets in the pass
  // that looks for one, and only a page that has one is divided again from the start.
  bool any_rotated = false;
  for (std::uint64_t i = 0; i < n; ++i) {
    if (is_rotated(glyphs[i].direction)) {
      any_rotated = true;
      break;
    }
    to_bucket(i);
  }

  std::vector<std::vector<std::uint64_t>> curves;
  std::vector<Group> groups;
  if (any_rotated) {
    for (std::vector<std::uint64_t>& bucket : buckets) bucket.clear();
    // Only a run with a rotated glyph can be a curve: a page without one has none.
    std::vector<std::uint8_t> used(n, 0);
    for (std::size_t start = 0; start < n;) {
      std::size_t end = start + 1;
      while (end < n && continues(glyphs[end - 1], glyphs[end])) ++end;
      bool rotated = false;
      bool turns = false;
      for (std::size_t i = start; i < end; ++i) {
        rotated = rotated || is_rotated(glyphs[i].direction);
        turns = turns || !same_direction(glyphs[start].direction, glyphs[i].direction);
      }
      if (rotated && turns) {
        std::vector<std::uint64_t>& run = curves.emplace_back(end - start);
        std::iota(run.begin(), run.end(), std::uint64_t{start});
        std::fill(used.begin() + static_cast<std::ptrdiff_t>(start),
                  used.begin() + static_cast<std::ptrdiff_t>(end), 1);
      }
      start = end;
    }
    for (std::uint64_t i = 0; i < n; ++i) {
      if (used[i] != 0) continue;
      const CapturedGlyph& g = glyphs[i];
      if (!is_rotated(g.direction)) {
        to_bucket(i);
        continue;
      }
      auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& grp) {
        return same_direction(grp.direction, g.direction);
      });
      if (it == groups.end()) {
        groups.push_back(Group{g.direction, {}});
        it = groups.end() - 1;
      }
      it->indices.push_back(i);
    }
  }

  out.main = main_flows(glyphs, buckets, width, height);
  for (const auto& run : curves) out.rotated.push_back(lay_out_curve(glyphs, run));
  for (const Group& grp : groups) out.rotated.push_back(lay_out_group(glyphs, grp));
  if (out.rotated.empty()) return out;

  // Ranks: where each glyph would fall if the whole page were read by quarter-turns only.
  std::array<std::vector<std::uint64_t>, 4> all;
  for (std::uint64_t i = 0; i < n; ++i) all[quarter_index(glyphs[i])].push_back(i);
  out.ranks.assign(n, unranked);
  std::uint64_t next = 0;
  for (const Flow& f : main_flows(glyphs, all, width, height)) {
    for (const std::uint64_t i : f.order) out.ranks[i] = next++;
  }

  std::vector<std::uint64_t> keys;
  keys.reserve(out.rotated.size());
  for (const Flow& f : out.rotated) keys.push_back(smallest_rank(f, out.ranks));
  std::vector<std::size_t> by_key(out.rotated.size());
  std::iota(by_key.begin(), by_key.end(), std::size_t{0});
  std::stable_sort(by_key.begin(), by_key.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<Flow> sorted;
  sorted.reserve(out.rotated.size());
  for (const std::size_t k : by_key) sorted.push_back(std::move(out.rotated[k]));
  out.rotated = std::move(sorted);
  return out;
}

}  // namespace folium_render::text
