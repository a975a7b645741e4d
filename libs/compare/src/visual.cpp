/*
 * Finds where two images differ and returns rectangles in pixels of the first. One pass over the
 * pixels of a marks each cell that holds a differing pixel; a flood fill then joins nearby marked
 * cells and reduces each group to its bounding box.
 */
#include "folium/compare/compare.hpp"

#include <algorithm>
#include <cstdlib>

namespace folium_compare {
namespace {

constexpr std::uint32_t kCell = 8;
// Marked cells this many cells apart (or less) in both directions join one region, so a
// single unmarked cell between two differences does not split them.
constexpr std::int64_t kReach = 2;

}  // namespace

std::vector<Region> visual_regions(const Image& a, const Image& b, std::uint8_t threshold) {
  std::vector<Region> regions;
  if (a.width == 0 || a.height == 0 || b.width == 0 || b.height == 0) return regions;
  // Rounded up so that a partial cell at the edge counts: a width of 100 gives 13 columns, the
  // last 4 pixels wide.
  const std::uint64_t cols = (std::uint64_t{a.width} + kCell - 1) / kCell;
  const std::uint64_t rows = (std::uint64_t{a.height} + kCell - 1) / kCell;
  std::vector<std::uint8_t> marked(cols * rows, 0);

  for (std::uint64_t i = 0; i < a.height; ++i) {
    // Multiplying before dividing keeps the precision, and i below a.height keeps bi below
    // b.height. With b twice as high, row 10 is compared with row 20.
    const std::uint64_t bi = i * b.height / a.height;
    for (std::uint64_t j = 0; j < a.width; ++j) {
      const std::uint64_t cell = (i / kCell) * cols + j / kCell;
      // One differing pixel settles a cell, so the rest of it is skipped.
      if (marked[cell]) continue;
      const std::uint64_t bj = j * b.width / a.width;
      const std::uint64_t pa = (i * a.width + j) * 4;
      const std::uint64_t pb = (bi * b.width + bj) * 4;
      if (pa + 4 > a.pixels.size() || pb + 4 > b.pixels.size()) continue;
      for (int c = 0; c < 3; ++c) {  // alpha is not compared
        if (std::abs(int{a.pixels[pa + c]} - int{b.pixels[pb + c]}) > threshold) {
          marked[cell] = 1;
          break;
        }
      }
    }
  }

  std::vector<std::uint8_t> visited(marked.size(), 0);
  std::vector<std::uint64_t> stack;
  for (std::uint64_t start = 0; start < marked.size(); ++start) {
    if (!marked[start] || visited[start]) continue;
    std::uint64_t left = start % cols, right = left, top = start / cols, bottom = top;
    // Cells are flagged when pushed, not when popped, so none enters the stack twice.
    visited[start] = 1;
    stack.push_back(start);
    while (!stack.empty()) {
      const std::uint64_t cell = stack.back();
      stack.pop_back();
      const std::int64_t r = static_cast<std::int64_t>(cell / cols);
      const std::int64_t c = static_cast<std::int64_t>(cell % cols);
      left = std::min<std::uint64_t>(left, c);
      right = std::max<std::uint64_t>(right, c);
      top = std::min<std::uint64_t>(top, r);
      bottom = std::max<std::uint64_t>(bottom, r);
      for (std::int64_t dr = -kReach; dr <= kReach; ++dr) {
        for (std::int64_t dc = -kReach; dc <= kReach; ++dc) {
          const std::int64_t nr = r + dr, nc = c + dc;
          if (nr < 0 || nc < 0 || nr >= static_cast<std::int64_t>(rows) ||
              nc >= static_cast<std::int64_t>(cols))
            continue;
          const std::uint64_t n =
              static_cast<std::uint64_t>(nr) * cols + static_cast<std::uint64_t>(nc);
          if (marked[n] && !visited[n]) {
            visited[n] = 1;
            stack.push_back(n);
          }
        }
      }
    }
    // right and bottom are the last cells inside, so 1 is added for the exclusive end and the
    // result clipped: column 12 of a 100 pixel width spans 96 to 100.
    regions.push_back(Region{
        static_cast<std::uint32_t>(left * kCell), static_cast<std::uint32_t>(top * kCell),
        static_cast<std::uint32_t>(std::min<std::uint64_t>(a.width, (right + 1) * kCell)),
        static_cast<std::uint32_t>(std::min<std::uint64_t>(a.height, (bottom + 1) * kCell))});
  }
  return regions;
}

}  // namespace folium_compare
