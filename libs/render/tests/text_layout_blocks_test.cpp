// Blocks and block order give exactly what the scans over every block give, which they narrow
// because those are quadratic on pages of scattered words.

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "text/layout_parts.hpp"

namespace {

using folium_render::text::Rect;
using folium_render::text::layout::Block;
using folium_render::text::layout::build_blocks;
using folium_render::text::layout::joins_block;
using folium_render::text::layout::order_blocks;
using folium_render::text::layout::order_blocks_by_scanning;
using folium_render::text::layout::rect_union;
using folium_render::text::layout::Seg;
using folium_render::text::layout::total_order_key;

// Reference grouping that MatchTheFullScans holds build_blocks to. Runs are taken from the top
// down, and each joins the first block, in order of creation, that accepts it, judged against the
// block's box and its last run; a run no block accepts starts a new one. The scan must stop at the
// first match, since a run may suit several blocks.
std::vector<Block> blocks_by_scanning(const std::vector<Seg>& runs) {
  std::vector<std::uint64_t> by_top(runs.size());
  std::iota(by_top.begin(), by_top.end(), std::uint64_t{0});
  // Tops are compared through total_order_key because a plain < on floats is no valid sort order
  // once a NaN is among them. The stable sort keeps runs with equal keys in input order.
  std::stable_sort(by_top.begin(), by_top.end(), [&](std::uint64_t a, std::uint64_t b) {
    return total_order_key(runs[a].rect.y0) < total_order_key(runs[b].rect.y0);
  });
  std::vector<Block> blocks;
  for (const std::uint64_t s : by_top) {
    bool joined = false;
    for (Block& b : blocks) {
      if (joins_block(runs[s], b, runs[b.segs.back()])) {
        b.segs.push_back(s);
        b.rect = rect_union(b.rect, runs[s].rect);
        joined = true;
        break;
      }
    }
    if (!joined) blocks.push_back(Block{{s}, runs[s].rect});
  }
  return blocks;
}

// Lines of a few columns and sizes, with gaps, stray labels and (sometimes) values that are
// not numbers or infinite.
std::vector<Seg> random_runs(std::mt19937& rng, bool odd) {
  std::uniform_int_distribution<int> count(1, 40);
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_real_distribution<float> unit(0.0F, 1.0F);
  const float column_x[] = {0.0F, 150.0F, 160.0F, 300.0F};
  const float heights[] = {8.0F, 10.0F, 12.0F, 24.0F};
  const float strange[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 5.0F};
  std::vector<Seg> runs;
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    const float h = heights[pick(rng)];
    const float x0 = column_x[pick(rng)] + 20.0F * unit(rng);
    // Rows 0 to 15 stand 12 apart with up to 3 of jitter, so tops often nearly coincide and a run
    // 24 high reaches into the rows below.
    const float y0 = 12.0F * static_cast<float>(pick(rng) * 4 + pick(rng)) + 3.0F * unit(rng);
    Rect r{x0, y0, x0 + 10.0F + 200.0F * unit(rng) * unit(rng), y0 + h};
    // About one run in four gets one edge replaced. Even the finite 5 can turn a box inside out,
    // while the run's height keeps its ordinary value.
    if (odd && pick(rng) == 0) {
      float* f[] = {&r.x0, &r.y0, &r.x1, &r.y1};
      *f[pick(rng)] = strange[pick(rng)];
    }
    Seg s;
    s.start = static_cast<std::uint64_t>(i);
    s.end = s.start + 1;
    s.rect = r;
    s.height = h;
    runs.push_back(std::move(s));
  }
  return runs;
}

TEST(Blocks, MatchTheFullScans) {
  std::mt19937 rng(4242);
  for (int c = 0; c < 4000; ++c) {
    const std::vector<Seg> runs = random_runs(rng, c % 4 == 0);
    const std::vector<Block> fast = build_blocks(runs);
    const std::vector<Block> plain = blocks_by_scanning(runs);
    ASSERT_EQ(fast.size(), plain.size()) << "case " << c;
    for (std::size_t b = 0; b < fast.size(); ++b) {
      ASSERT_EQ(fast[b].segs, plain[b].segs) << "case " << c;
    }
    // Both orderings get the blocks of the reference scan, so this check does not depend on
    // build_blocks.
    ASSERT_EQ(order_blocks(plain), order_blocks_by_scanning(plain)) << "case " << c;
  }
}

TEST(Blocks, LeftBlockSharingTheRowsComesFirst) {
  // The right block starts higher, but the left one shares most of its rows.
  const std::vector<Block> blocks = {Block{{0}, Rect{300, 96, 400, 130}},
                                     Block{{1}, Rect{50, 100, 250, 134}},
                                     Block{{2}, Rect{50, 20, 400, 34}}};
  // Blocks 0 and 1 share rows 100 to 130, which is 30 of 34, so the left one goes first; block 2
  // ends at 34, above both.
  EXPECT_EQ(order_blocks(blocks), (std::vector<std::uint64_t>{2, 1, 0}));
  // Sharing less than half the smaller height keeps the top-first order.
  const std::vector<Block> apart = {Block{{0}, Rect{300, 96, 400, 106}},
                                    Block{{1}, Rect{50, 102, 250, 112}}};
  // The shared rows 102 to 106 are 4 of 10, under half, so the higher right block stays first.
  EXPECT_EQ(order_blocks(apart), (std::vector<std::uint64_t>{0, 1}));
}

}  // namespace
