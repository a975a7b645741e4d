// Blocks and their reading order. Both are defined by scans over every block, which is
// quadratic on pages where each word stands alone (map labels, chart annotations). The results
// are kept while the scans are narrowed:
//  - Runs are stacked top first, so a block whose last run ends more than three of its heights
//    above the current run can never be joined again and leaves the list of open blocks.
//  - The next block in reading order is the topmost one or a block that shares its rows; with
//    ordinary (finite, normalised) boxes those start between its top and bottom edges, so only
//    the blocks sorted into that stretch are examined.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "text/layout_parts.hpp"

namespace folium_render::text::layout {

bool joins_block(const Seg& s, const Block& b, const Seg& last) noexcept {
  const float step = s.rect.y0 - last.rect.y1;
  if (!(step > -0.5F * last.height)) return false;
  if (!(step < 1.1F * nan_max(last.height, s.height))) return false;
  float w = nan_min(s.rect.x1 - s.rect.x0, b.rect.x1 - b.rect.x0);
  w = w > 1.0F ? w : 1.0F;
  const float overlap = nan_min(s.rect.x1, b.rect.x1) - nan_max(s.rect.x0, b.rect.x0);
  if (!(overlap > 0.3F * w)) return false;
  return std::fabs(last.height / s.height - 1.0F) < 0.6F;
}

bool reads_before(const Rect& c, const Rect& t) noexcept {
  if (!(t.x0 + 1.0F >= c.x1)) return false;
  const float shared = nan_min(c.y1, t.y1) - nan_max(c.y0, t.y0);
  return shared > 0.5F * nan_min(c.y1 - c.y0, t.y1 - t.y0);
}

std::vector<Block> build_blocks(const std::vector<Seg>& runs) {
  std::vector<std::uint64_t> by_top(runs.size());
  std::iota(by_top.begin(), by_top.end(), std::uint64_t{0});
  std::stable_sort(by_top.begin(), by_top.end(), [&](std::uint64_t a, std::uint64_t b) {
    return total_order_key(runs[a].rect.y0) < total_order_key(runs[b].rect.y0);
  });
  std::vector<Block> blocks;
  blocks.reserve(runs.size());
  std::vector<std::uint64_t> open;  // blocks that may still be joined, in creation order
  for (const std::uint64_t s : by_top) {
    const Seg& run = runs[s];
    // A joining run is at most 2.5 times as tall as the block's last run and starts less
    // than 1.1 of the taller height below it; y0 only grows from here on (in total order,
    // later tops that are not finite never join), so a block left further behind is done.
    const bool finite_top = std::isfinite(run.rect.y0);
    std::size_t keep = 0;
    std::size_t i = 0;
    bool joined = false;
    for (; i < open.size(); ++i) {
      Block& b = blocks[open[i]];
      const Seg& last = runs[b.segs.back()];
      if (finite_top && !(run.rect.y0 - last.rect.y1 < 3.0F * last.height)) continue;
      open[keep++] = open[i];
      if (joins_block(run, b, last)) {
        b.segs.push_back(s);
        b.rect = rect_union(b.rect, run.rect);
        joined = true;
        ++i;
        break;
      }
    }
    for (; i < open.size(); ++i) open[keep++] = open[i];
    open.resize(keep);
    if (!joined) {
      open.push_back(blocks.size());
      blocks.push_back(Block{{s}, run.rect});
    }
  }
  return blocks;
}

namespace {

bool ordinary(const Rect& r) noexcept {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1) &&
         r.x0 <= r.x1 && r.y0 <= r.y1;
}

bool less_x0(const std::vector<Block>& blocks, std::uint64_t a, std::uint64_t b) noexcept {
  const auto ka = total_order_key(blocks[a].rect.x0);
  const auto kb = total_order_key(blocks[b].rect.x0);
  return ka != kb ? ka < kb : a < b;
}

}  // namespace

std::vector<std::uint64_t> order_blocks_by_scanning(const std::vector<Block>& blocks) {
  std::vector<std::uint64_t> remaining(blocks.size());
  std::iota(remaining.begin(), remaining.end(), std::uint64_t{0});
  std::vector<std::uint64_t> order;
  order.reserve(blocks.size());
  while (!remaining.empty()) {
    std::size_t top = 0;
    for (std::size_t i = 1; i < remaining.size(); ++i) {
      if (total_order_key(blocks[remaining[i]].rect.y0) <
          total_order_key(blocks[remaining[top]].rect.y0)) {
        top = i;
      }
    }
    const Rect& t = blocks[remaining[top]].rect;
    std::size_t chosen = remaining.size();
    for (std::size_t i = 0; i < remaining.size(); ++i) {
      if (!reads_before(blocks[remaining[i]].rect, t)) continue;
      if (chosen == remaining.size() || total_order_key(blocks[remaining[i]].rect.x0) <
                                            total_order_key(blocks[remaining[chosen]].rect.x0)) {
        chosen = i;
      }
    }
    if (chosen == remaining.size()) chosen = top;
    order.push_back(remaining[chosen]);
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(chosen));
  }
  return order;
}

std::vector<std::uint64_t> order_blocks(const std::vector<Block>& blocks) {
  for (const Block& b : blocks) {
    if (!ordinary(b.rect)) return order_blocks_by_scanning(blocks);
  }
  // Blocks by top edge, ties in creation order: the first one not yet taken is the topmost.
  std::vector<std::uint64_t> by_top(blocks.size());
  std::iota(by_top.begin(), by_top.end(), std::uint64_t{0});
  std::stable_sort(by_top.begin(), by_top.end(), [&](std::uint64_t a, std::uint64_t b) {
    return total_order_key(blocks[a].rect.y0) < total_order_key(blocks[b].rect.y0);
  });
  std::vector<std::uint8_t> taken(blocks.size(), 0);
  std::vector<std::uint64_t> order;
  order.reserve(blocks.size());
  std::size_t head = 0;
  while (order.size() < blocks.size()) {
    while (taken[by_top[head]] != 0) ++head;
    const std::uint64_t top = by_top[head];
    const Rect& t = blocks[top].rect;
    // A block that shares the top block's rows by more than half a height starts above its
    // bottom edge, and none starts above its top edge.
    std::uint64_t chosen = none;
    for (std::size_t i = head; i < by_top.size() && blocks[by_top[i]].rect.y0 < t.y1; ++i) {
      const std::uint64_t c = by_top[i];
      if (taken[c] != 0 || !reads_before(blocks[c].rect, t)) continue;
      if (chosen == none || less_x0(blocks, c, chosen)) chosen = c;
    }
    if (chosen == none) chosen = top;
    taken[chosen] = 1;
    order.push_back(chosen);
  }
  return order;
}

}  // namespace folium_render::text::layout
