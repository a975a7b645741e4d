// Tables found among a page's text blocks: left edges that line up in a few columns, and
// blocks that sit side by side on common lines, make rows and columns.

#include <algorithm>
#include <cmath>
#include <optional>

#include "folium/export/model.hpp"
#include "numbers.hpp"

namespace folium_export {
namespace {

// Distances within this value count as equal, here and in every edge test below, in the same units
// as the block coordinates. Two edges exactly 4.0 apart still match, while a block must pass an
// edge by more than 4.0 to count as crossing it.
constexpr double kTolerance = 4.0;
constexpr std::size_t kMaxColumns = 63;

bool within(double a, double b) { return std::abs(a - b) <= kTolerance; }

// Only blocks with visible text and a height of at most five times their font size can take part
// in a table, so a tall paragraph neither forms a column edge nor joins a row.
bool line_like(const Block& b) {
  return b.size * 5 >= b.y1 - b.y0 && !detail::trim(b.text).empty();
}

struct Pair {
  std::size_t column;
  std::size_t block;
};
using Row = std::vector<Pair>;

// Ascending values with each one more than the tolerance above the last one kept.
std::vector<double> merged(std::vector<double> values) {
  std::sort(values.begin(), values.end(),
            [](double a, double b) { return detail::total_key(a) < detail::total_key(b); });
  std::vector<double> kept;
  for (double v : values)
    if (kept.empty() || v - kept.back() > kTolerance) kept.push_back(v);
  return kept;
}

// Whether a one-block row belongs to the run as its title line: it starts at one of the
// run's edges and reaches well past another.
bool spans_edges(const Block& b, const std::vector<double>& edges) {
  const bool starts =
      std::any_of(edges.begin(), edges.end(), [&](double e) { return within(e, b.x0); });
  const bool crosses = std::any_of(edges.begin(), edges.end(), [&](double e) {
    return b.x0 + kTolerance < e && e < b.x1 - kTolerance;
  });
  return starts && crosses;
}

// Turns one run of rows into a table, or returns nothing if its edges don't make a believable
// grid. Every rejection comes before the first write to `used`, so a refused candidate leaves
// those marks as they were.
std::optional<Table> build(const std::vector<const Row*>& rows, const std::vector<Block>& blocks,
                           const std::vector<std::optional<std::size_t>>& anchor_of,
                           const std::vector<double>& means, std::vector<bool>& used) {
  std::vector<std::size_t> distinct;
  for (const Row* row : rows)
    for (const Pair& p : *row)
      if (std::find(distinct.begin(), distinct.end(), p.block) == distinct.end())
        distinct.push_back(p.block);
  std::vector<double> anchored;
  // A block can sit in a row by position yet have no anchor, since its own group of left edges may
  // have been too small to keep; such a block adds no edge.
  for (std::size_t b : distinct)
    if (anchor_of[b]) anchored.push_back(means[*anchor_of[b]]);
  if (anchored.empty()) return std::nullopt;
  const auto edges = merged(std::move(anchored));
  const std::size_t n = edges.size();
  // Two columns are weak evidence, so they need three rows; three or more columns pass with the
  // two rows the caller demands. A single column is never a table.
  const bool accepted = (n == 2 && rows.size() >= 3) || (n >= 3 && n <= kMaxColumns);
  if (!accepted) return std::nullopt;

  Table table;
  table.columns = edges;
  table.x0 = edges.front();
  double right = -HUGE_VAL, bottom = HUGE_VAL, top = -HUGE_VAL;
  for (std::size_t b : distinct) {
    right = std::max(right, blocks[b].x1);
    bottom = std::min(bottom, blocks[b].y0);
    top = std::max(top, blocks[b].y1);
  }
  table.x1 = right + kTolerance;
  table.y0 = bottom;
  table.y1 = top;

  for (const Row* row : rows) {
    std::vector<std::optional<Cell>> slots(n);
    for (const Pair& p : *row) {
      const Block& b = blocks[p.block];
      // `n` means that no edge matched. Such a block is skipped and not marked as used, so its
      // text isn't claimed by the table.
      std::size_t column = n;
      for (std::size_t c = 0; c < n; ++c)
        if (within(edges[c], b.x0)) {
          column = c;
          break;
        }
      if (column == n) continue;
      // With edges 50, 150 and 250, a block from 50 to 200 crosses 150 but not 250, so its span is
      // 2.
      std::uint32_t span = 1;
      for (std::size_t c = column + 1; c < n; ++c)
        if (b.x0 + kTolerance < edges[c] && edges[c] < b.x1 - kTolerance) ++span;
      const auto text = detail::trim(b.text);
      // The first block in a slot sets the cell's style and span; later ones only append their
      // text after a space.
      if (!slots[column]) {
        slots[column] = Cell{std::string(text), b.size, b.color, b.bold, b.italic, span};
      } else {
        slots[column]->text += ' ';
        slots[column]->text += text;
      }
      used[p.block] = true;
    }
    std::vector<Cell> cells;
    for (std::size_t c = 0; c < n;) {
      if (!slots[c]) {
        cells.push_back(Cell{});
        ++c;
        continue;
      }
      Cell cell = *slots[c];
      // A spanning cell stands for `k` columns, so the walk jumps over them. `k` is at least 1,
      // which keeps the loop moving.
      const auto k = std::max<std::size_t>(1, std::min<std::size_t>(n - c, cell.span));
      cell.span = static_cast<std::uint32_t>(k);
      cells.push_back(std::move(cell));
      c += k;
    }
    // Trailing empty cells go only while the row holds a spanning cell; a row without one keeps a
    // cell for each column.
    const auto spanning = [&] {
      return std::any_of(cells.begin(), cells.end(), [](const Cell& c) { return c.span >= 2; });
    };
    while (!cells.empty() && cells.back().text.empty() && spanning()) cells.pop_back();
    table.rows.push_back(std::move(cells));
  }
  return table;
}

}  // namespace

// Finds column anchors, groups blocks into rows, then tries each run of multi-column rows as a
// table. `used` runs parallel to `blocks` and is sized before the early return, so callers can
// index it even when no table is found.
Tables tables(const std::vector<Block>& blocks) {
  Tables result;
  result.used.assign(blocks.size(), false);

  // Column anchors: runs of close left edges, each compared with the last anchor only.
  std::vector<std::pair<double, std::size_t>> lefts;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (line_like(blocks[i])) lefts.emplace_back(blocks[i].x0, i);
  std::stable_sort(lefts.begin(), lefts.end(), [](const auto& a, const auto& b) {
    return detail::total_key(a.first) < detail::total_key(b.first);
  });
  struct Anchor {
    double mean;
    std::size_t count;
    std::vector<std::size_t> members;
  };
  std::vector<Anchor> anchors;
  for (const auto& [x, i] : lefts) {
    if (!anchors.empty() && within(x, anchors.back().mean)) {
      auto& a = anchors.back();
      // The mean moves as members join: 10 and 12 give 11, then 15 is within 4 of that and moves
      // it to about 12.33.
      a.mean = (x + a.mean * static_cast<double>(a.count)) / static_cast<double>(a.count + 1);
      ++a.count;
      a.members.push_back(i);
    } else {
      anchors.push_back({x, 1, {i}});
    }
  }
  // An edge seen once is no column. This must come before the numbering below, because `anchor_of`
  // stores positions in the reduced list.
  std::erase_if(anchors, [](const Anchor& a) { return a.count < 2; });
  if (anchors.size() < 2) return result;
  std::vector<double> means;
  std::vector<std::optional<std::size_t>> anchor_of(blocks.size());
  for (std::size_t k = 0; k < anchors.size(); ++k) {
    means.push_back(anchors[k].mean);
    for (std::size_t i : anchors[k].members) anchor_of[i] = k;
  }

  // Rows, in reading order: a block joins the last row when it shares most of its height
  // with that row's first block.
  std::vector<std::size_t> order(blocks.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Highest top edge first, then left to right. Row building looks only at the last row, so it
  // depends on this order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto ta = detail::total_key(blocks[a].y1), tb = detail::total_key(blocks[b].y1);
    if (ta != tb) return ta > tb;
    return detail::total_key(blocks[a].x0) < detail::total_key(blocks[b].x0);
  });
  std::vector<Row> rows;
  for (std::size_t i : order) {
    const Block& b = blocks[i];
    if (!line_like(b)) continue;
    // The search relies on `means` ascending, which follows from building the anchors over sorted
    // left edges. It finds the first mean not below the tolerance window, and the next test
    // rejects one beyond it.
    const auto it = std::lower_bound(means.begin(), means.end(), b.x0 - kTolerance);
    if (it == means.end() || !within(*it, b.x0)) continue;
    const auto column = static_cast<std::size_t>(it - means.begin());
    if (!rows.empty()) {
      const Block& f = blocks[rows.back().front().block];
      // Negative when the blocks don't meet. Heights 100 to 112 and 104 to 116 share 8, more than
      // half of 12, so they form one row; a block of zero height never joins one.
      const double overlap = std::min(b.y1, f.y1) - std::max(b.y0, f.y0);
      if (overlap > 0.5 * std::min(b.y1 - b.y0, f.y1 - f.y0)) {
        rows.back().push_back({column, i});
        continue;
      }
    }
    rows.push_back({{column, i}});
  }

  // Several blocks in the same column don't make a row multi-column. Rows are created with one
  // entry, so `front()` is valid.
  const auto multi_column = [](const Row& row) {
    return std::any_of(row.begin(), row.end(),
                       [&](const Pair& p) { return p.column != row.front().column; });
  };
  for (std::size_t r = 0; r < rows.size();) {
    if (!multi_column(rows[r])) {
      ++r;
      continue;
    }
    const std::size_t r0 = r;
    std::size_t r1 = r0;
    while (r1 < rows.size() && multi_column(rows[r1])) ++r1;
    std::vector<double> run_edges;
    for (std::size_t k = r0; k < r1; ++k)
      for (const Pair& p : rows[k])
        if (anchor_of[p.block]) run_edges.push_back(means[*anchor_of[p.block]]);
    // The same anchor mean comes up once per block, so merging reduces the list to one edge per
    // column.
    run_edges = merged(std::move(run_edges));
    std::vector<const Row*> candidate;
    // A lone block just before or after the run joins as a title line, which can also supply the
    // second row that a one-row run needs.
    if (r0 > 0 && rows[r0 - 1].size() == 1 && spans_edges(blocks[rows[r0 - 1][0].block], run_edges))
      candidate.push_back(&rows[r0 - 1]);
    for (std::size_t k = r0; k < r1; ++k) candidate.push_back(&rows[k]);
    if (r1 < rows.size() && rows[r1].size() == 1 &&
        spans_edges(blocks[rows[r1][0].block], run_edges))
      candidate.push_back(&rows[r1]);
    if (candidate.size() >= 2)
      if (auto table = build(candidate, blocks, anchor_of, means, result.used))
        result.tables.push_back(std::move(*table));
    // `r1` is past the end or at a row that isn't multi-column, so the scan resumes without
    // visiting this run again.
    r = r1;
  }
  return result;
}

}  // namespace folium_export
