// Run merging. The result must be the one of the plain procedure "take the first pair (a, b)
// in list order that passes the tests, merge b into a, start again from the first run", which
// is cubic on lines drawn out of order (each word its own run). The same merges are replayed
// here in near-linear time:
//  - Only runs whose vertical centres lie within 0.3 of a height and whose horizontal gap is
//    below 1.2 heights can pass, so a grid of cells around a run finds every possible partner.
//  - A run that has a partner at some moment is always in a queue ordered by list position.
//    Popping the smallest position gives the first run with a partner; after a merge only the
//    grown run and the runs that now pass with it can have gained a partner, and those are
//    queued again. Runs that lost a partner are already queued and are re-checked when popped.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "text/layout_parts.hpp"

namespace folium_render::text::layout {

bool runs_merge(const Seg& a, const Seg& b) noexcept {
  const float m = nan_min(a.height, b.height);
  const float ca = (a.rect.y0 + a.rect.y1) / 2.0F;
  const float cb = (b.rect.y0 + b.rect.y1) / 2.0F;
  if (!(std::fabs(ca - cb) < 0.3F * m)) return false;
  if (!(std::fabs(a.height / b.height - 1.0F) < 0.35F)) return false;
  const float gap = nan_max(b.rect.x0 - a.rect.x1, a.rect.x0 - b.rect.x1);
  return gap < 1.2F * m;
}

void absorb(Seg& a, Seg& b) {
  a.rect = rect_union(a.rect, b.rect);
  a.height = nan_max(a.height, b.height);
  if (!a.extra) a.extra = std::make_unique<SegExtra>();
  a.extra->ranges.emplace_back(b.start, b.end);
  if (b.extra) {
    a.extra->ranges.insert(a.extra->ranges.end(), b.extra->ranges.begin(), b.extra->ranges.end());
  }
}

namespace {

// Beyond these sizes a window or a registration is not worth indexing; such runs only occur
// with absurd geometry and are compared with every run instead.
constexpr std::int64_t max_query_cells = 4096;
constexpr std::int64_t max_columns = 64;

class RunGrid {
 public:
  RunGrid(const std::vector<Seg>& runs, double cell_y, double cell_x)
      : runs_(runs), cell_y_(cell_y), cell_x_(cell_x) {
    // Coordinates must be small enough next to the cell that f32 rounding in the tests
    // stays below one cell, which the one-cell margin of every query absorbs.
    limit_ = std::min(cell_y, cell_x) * 1048576.0;
    placed_.resize(runs.size());
    stamp_.assign(runs.size(), 0);
  }

  void place(std::uint64_t i) {
    const Seg& s = runs_[i];
    Placement& p = placed_[i];
    std::int64_t row = 0;
    std::int64_t c0 = 0;
    std::int64_t c1 = 0;
    const double centre = (static_cast<double>(s.rect.y0) + s.rect.y1) / 2.0;
    const bool bounded = cell_of(centre, cell_y_, row) &&
                         cell_of(std::fmin(s.rect.x0, s.rect.x1), cell_x_, c0) &&
                         cell_of(std::fmax(s.rect.x0, s.rect.x1), cell_x_, c1) &&
                         !std::isnan(s.rect.x0) && !std::isnan(s.rect.x1) && c1 - c0 < max_columns;
    if (!bounded) {
      if (!p.loose) {
        p.loose = true;
        loose_.push_back(i);
      }
      return;
    }
    if (p.loose) return;  // already compared with everything
    if (p.placed && p.row == row) {
      for (std::int64_t c = c0; c < p.c0; ++c) cells_[key(row, c)].push_back(i);
      for (std::int64_t c = p.c1 + 1; c <= c1; ++c) cells_[key(row, c)].push_back(i);
      p.c0 = std::min(p.c0, c0);
      p.c1 = std::max(p.c1, c1);
    } else {
      for (std::int64_t c = c0; c <= c1; ++c) cells_[key(row, c)].push_back(i);
      p.row = row;
      p.c0 = c0;
      p.c1 = c1;
      p.placed = true;
    }
  }

  // Every run that can pass the merge tests with run i in either role (and others), each
  // once, in no particular order.
  const std::vector<std::uint64_t>& near(std::uint64_t i, const std::vector<std::uint8_t>& alive) {
    out_.clear();
    ++epoch_;
    const Seg& s = runs_[i];
    const double h = s.height;
    const double centre = (static_cast<double>(s.rect.y0) + s.rect.y1) / 2.0;
    const double dy = 0.3 * h * 1.001;
    const double dx = 1.2 * h * 1.001;
    std::int64_t r0 = 0;
    std::int64_t r1 = 0;
    std::int64_t c0 = 0;
    std::int64_t c1 = 0;
    const bool bounded = std::isfinite(h) && !std::isnan(s.rect.x0) && !std::isnan(s.rect.x1) &&
                         cell_of(centre - dy, cell_y_, r0) && cell_of(centre + dy, cell_y_, r1) &&
                         cell_of(std::fmin(s.rect.x0, s.rect.x1) - dx, cell_x_, c0) &&
                         cell_of(std::fmax(s.rect.x0, s.rect.x1) + dx, cell_x_, c1) &&
                         (r1 - r0 + 3) * (c1 - c0 + 3) <= max_query_cells;
    if (!bounded) {
      for (std::uint64_t j = 0; j < runs_.size(); ++j) {
        if (alive[j] != 0 && j != i) out_.push_back(j);
      }
      return out_;
    }
    for (std::int64_t r = r0 - 1; r <= r1 + 1; ++r) {
      for (std::int64_t c = c0 - 1; c <= c1 + 1; ++c) {
        const auto it = cells_.find(key(r, c));
        if (it == cells_.end()) continue;
        for (const std::uint64_t j : it->second) take(j, i, alive);
      }
    }
    for (const std::uint64_t j : loose_) take(j, i, alive);
    return out_;
  }

 private:
  struct Placement {
    std::int64_t row = 0;
    std::int64_t c0 = 0;
    std::int64_t c1 = -1;
    bool placed = false;
    bool loose = false;
  };

  void take(std::uint64_t j, std::uint64_t i, const std::vector<std::uint8_t>& alive) {
    if (j == i || alive[j] == 0 || stamp_[j] == epoch_) return;
    stamp_[j] = epoch_;
    out_.push_back(j);
  }

  bool cell_of(double v, double size, std::int64_t& out) const noexcept {
    if (!std::isfinite(v) || std::fabs(v) > limit_) return false;
    out = static_cast<std::int64_t>(std::floor(v / size));
    return true;
  }

  static std::uint64_t key(std::int64_t row, std::int64_t col) noexcept {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32U) |
           static_cast<std::uint32_t>(col);
  }

  const std::vector<Seg>& runs_;
  double cell_y_;
  double cell_x_;
  double limit_ = 0.0;
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> cells_;
  std::vector<Placement> placed_;
  std::vector<std::uint64_t> loose_;
  std::vector<std::uint64_t> stamp_;
  std::uint64_t epoch_ = 0;
  std::vector<std::uint64_t> out_;
};

bool same_bits(float a, float b) noexcept {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool same_bits(const Rect& a, const Rect& b) noexcept {
  return same_bits(a.x0, b.x0) && same_bits(a.y0, b.y0) && same_bits(a.x1, b.x1) &&
         same_bits(a.y1, b.y1);
}

// A run can only ever pass the tests with a finite centre and a finite height.
bool can_merge(const Seg& s) noexcept {
  return std::isfinite((s.rect.y0 + s.rect.y1) / 2.0F) && std::isfinite(s.height);
}

// Whether no two of the runs pass the tests in either role, which leaves nothing to merge: on
// most pages no run has a partner, and the grid and the queue would be built for nothing.
// Runs are taken by centre; a pair passes only when its centres differ by less than 0.3 of
// the smaller height, so from each run only the following ones within 0.3 of its own height
// need a look. Past a budget of looks (many runs on one line) the answer is left to the
// merging itself.
bool none_merge(const std::vector<Seg>& runs) {
  std::vector<std::pair<float, std::uint64_t>> by_centre;
  by_centre.reserve(runs.size());
  for (std::uint64_t i = 0; i < runs.size(); ++i) {
    if (can_merge(runs[i])) by_centre.emplace_back((runs[i].rect.y0 + runs[i].rect.y1) / 2.0F, i);
  }
  std::sort(by_centre.begin(), by_centre.end());
  std::size_t budget = 8 * by_centre.size() + 64;
  for (std::size_t k = 0; k < by_centre.size(); ++k) {
    const Seg& a = runs[by_centre[k].second];
    const float reach = 0.3F * a.height;
    for (std::size_t j = k + 1; j < by_centre.size(); ++j) {
      if (!(by_centre[j].first - by_centre[k].first < reach)) break;
      if (budget-- == 0) return false;
      const Seg& b = runs[by_centre[j].second];
      if (runs_merge(a, b) || runs_merge(b, a)) return false;
    }
  }
  return true;
}

}  // namespace

void merge_runs(std::vector<Seg>& runs) {
  const std::size_t n = runs.size();
  if (n < 2) return;

  // Cells sized by the typical run: a height high, and at least four heights or a typical
  // run wide, so that most runs sit in a few cells.
  std::vector<float> heights;
  std::vector<float> widths;
  heights.reserve(n);
  widths.reserve(n);
  for (const Seg& s : runs) {
    if (!can_merge(s)) continue;
    heights.push_back(s.height);
    const float w = std::fabs(s.rect.x1 - s.rect.x0);
    if (std::isfinite(w)) widths.push_back(w);
  }
  if (heights.size() < 2 || none_merge(runs)) return;
  const auto median = [](std::vector<float>& v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return static_cast<double>(v[v.size() / 2]);
  };
  const double cell_y = std::max(median(heights), 0.1);
  const double cell_x = std::max(4.0 * cell_y, median(widths));

  RunGrid grid(runs, cell_y, cell_x);
  std::vector<std::uint8_t> alive(n, 0);
  std::vector<std::uint8_t> queued(n, 0);
  std::vector<std::uint8_t> gone(n, 0);
  std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> queue;
  for (std::uint64_t i = 0; i < n; ++i) {
    if (!can_merge(runs[i])) continue;
    alive[i] = 1;
    queued[i] = 1;
    grid.place(i);
    queue.push(i);
  }

  while (!queue.empty()) {
    const std::uint64_t a = queue.top();
    queue.pop();
    queued[a] = 0;
    if (alive[a] == 0) continue;
    std::uint64_t first = none;
    for (const std::uint64_t b : grid.near(a, alive)) {
      if (b < first && runs_merge(runs[a], runs[b])) first = b;
    }
    if (first == none) continue;
    const Rect before = runs[a].rect;
    const float height_before = runs[a].height;
    absorb(runs[a], runs[first]);
    alive[first] = 0;
    gone[first] = 1;
    queued[a] = 1;
    queue.push(a);
    // A run that already passed with a had a partner and is still queued; when a did not
    // grow, nothing else can have gained one.
    if (same_bits(before, runs[a].rect) && same_bits(height_before, runs[a].height)) continue;
    grid.place(a);
    for (const std::uint64_t y : grid.near(a, alive)) {
      if (queued[y] == 0 && runs_merge(runs[y], runs[a])) {
        queued[y] = 1;
        queue.push(y);
      }
    }
  }

  // Runs that could never merge are kept too; only absorbed runs leave the list.
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (gone[i] != 0) continue;
    if (k != i) runs[k] = std::move(runs[i]);
    ++k;
  }
  runs.resize(k);
}

}  // namespace folium_render::text::layout
