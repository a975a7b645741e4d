// Run merging gives exactly the runs of the plain "first passing pair, then start again from
// the first run" procedure, which it replaces because that one is cubic.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "text/layout_parts.hpp"

namespace {

using folium_render::text::Rect;
using folium_render::text::layout::absorb;
using folium_render::text::layout::merge_runs;
using folium_render::text::layout::runs_merge;
using folium_render::text::layout::Seg;

void restart_merge(std::vector<Seg>& runs) {
  for (bool again = true; again;) {
    again = false;
    for (std::size_t a = 0; a < runs.size() && !again; ++a) {
      for (std::size_t b = 0; b < runs.size() && !again; ++b) {
        if (a == b || !runs_merge(runs[a], runs[b])) continue;
        absorb(runs[a], runs[b]);
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(b));
        again = true;
      }
    }
  }
}

bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

::testing::AssertionResult same_runs(const std::vector<Seg>& got, const std::vector<Seg>& want) {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << got.size() << " runs, expected " << want.size();
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    const Seg& g = got[i];
    const Seg& w = want[i];
    const bool rect = same_bits(g.rect.x0, w.rect.x0) && same_bits(g.rect.y0, w.rect.y0) &&
                      same_bits(g.rect.x1, w.rect.x1) && same_bits(g.rect.y1, w.rect.y1);
    const bool ranges =
        (!g.extra && !w.extra) || (g.extra && w.extra && g.extra->ranges == w.extra->ranges);
    if (g.start != w.start || g.end != w.end || !rect || !same_bits(g.height, w.height) ||
        !ranges) {
      return ::testing::AssertionFailure() << "run " << i << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

Seg run(std::uint64_t i, Rect r, float height) {
  Seg s;
  s.start = 2 * i;
  s.end = 2 * i + 1;
  s.rect = r;
  s.height = height;
  return s;
}

std::vector<Seg> copy_of(const std::vector<Seg>& runs) {
  std::vector<Seg> out;
  for (const Seg& s : runs) out.push_back(run(s.start / 2, s.rect, s.height));
  return out;
}

// Runs crowded onto a few lines with varied heights, so that merges chain, heights grow and
// the asymmetric height test decides which of two runs may absorb the other.
std::vector<Seg> merge_random_runs(std::mt19937& rng, bool odd_values) {
  std::uniform_int_distribution<int> count(2, 14);
  std::uniform_real_distribution<float> x(0.0F, 80.0F);
  std::uniform_real_distribution<float> width(0.5F, 25.0F);
  std::uniform_real_distribution<float> jitter(-2.0F, 2.0F);
  std::uniform_int_distribution<int> pick(0, 3);
  std::uniform_int_distribution<int> odd(0, 19);
  const float lines[] = {0.0F, 3.0F, 12.0F, 13.5F};
  const float heights[] = {6.0F, 8.0F, 10.0F, 13.0F};
  const float strange[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(), 1e30F};
  std::vector<Seg> runs;
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    const float h = heights[pick(rng)] + jitter(rng) * 0.5F;
    const float top = lines[pick(rng)] + jitter(rng);
    const float x0 = x(rng);
    Rect r{x0, top, x0 + width(rng), top + h};
    if (odd_values && odd(rng) == 0) {
      float* fields[] = {&r.x0, &r.y0, &r.x1, &r.y1};
      *fields[pick(rng)] = strange[pick(rng)];
    }
    runs.push_back(run(static_cast<std::uint64_t>(i), r, h > 0.1F ? h : 0.1F));
  }
  return runs;
}

TEST(RunMerging, MatchesTheRestartingOrder) {
  std::mt19937 rng(20261216);
  int merged_cases = 0;
  for (int c = 0; c < 3000; ++c) {
    const std::vector<Seg> input = merge_random_runs(rng, c % 3 == 0);
    std::vector<Seg> fast = copy_of(input);
    std::vector<Seg> plain = copy_of(input);
    merge_runs(fast);
    restart_merge(plain);
    ASSERT_TRUE(same_runs(fast, plain)) << "case " << c;
    merged_cases += plain.size() < input.size() ? 1 : 0;
  }
  EXPECT_GT(merged_cases, 1000);  // the cases really exercise merging
}

TEST(RunMerging, ReversedLineBecomesOneRunInDrawingOrder) {
  // Words drawn from the end of the line: the first-drawn run absorbs the others one by one.
  std::vector<Seg> runs;
  for (std::uint64_t i = 0; i < 200; ++i) {
    const float x = 1000.0F - 30.0F * static_cast<float>(i);
    runs.push_back(run(i, Rect{x, 0, x + 27, 10}, 10));
  }
  std::vector<Seg> plain = copy_of(runs);
  merge_runs(runs);
  restart_merge(plain);
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_TRUE(same_runs(runs, plain));
  ASSERT_TRUE(runs[0].extra);
  EXPECT_EQ(runs[0].extra->ranges.size(), 199U);
  EXPECT_EQ(runs[0].extra->ranges.front().first, 2U);
}

// Pages where nearly every run has no partner: the runs that do pass, however few and
// wherever they lie among the others, are merged as the plain procedure merges them.
TEST(RunMerging, RareMergesAmongRunsWithoutPartnersMatchTheRestartingOrder) {
  // Two columns of lines, 400 units apart, that never merge.
  const auto columns = [](std::vector<Seg>& runs, int lines) {
    for (int l = 0; l < lines; ++l) {
      const float top = 12.0F * static_cast<float>(l);
      for (const float x : {0.0F, 400.0F}) {
        runs.push_back(run(runs.size(), Rect{x, top, x + 200, top + 10}, 10));
      }
    }
  };
  struct Extra {
    Rect rect;
    float height;
  };
  struct Case {
    const char* name;
    std::vector<Extra> extra;
    std::size_t merges;
  };
  const std::vector<Case> cases = {
      {"none", {}, 0},
      // Beside the first column's last line, centres 2.9 and 3.1 apart (heights 10).
      {"just within the smaller height", {{{205, 590.9F, 300, 600.9F}, 10}}, 1},
      {"just beyond it", {{{205, 591.1F, 300, 601.1F}, 10}}, 0},
      // Only the smaller of the two may absorb the other: the taller run comes first here.
      {"taller one first",
       {{{-300, 298, -205, 312}, 14}, {{-400, 300, -305, 310}, 10}},
       1},
      // Two words of the first line, far below and beside the rest in the list order.
      {"pair at the list's end", {{{900, 0, 950, 10}, 10}, {{955, 0, 990, 10}, 10}}, 1},
  };
  for (const Case& c : cases) {
    std::vector<Seg> runs;
    columns(runs, 50);
    for (const Extra& e : c.extra) runs.push_back(run(runs.size(), e.rect, e.height));
    std::vector<Seg> plain = copy_of(runs);
    const std::size_t before = runs.size();
    merge_runs(runs);
    restart_merge(plain);
    EXPECT_TRUE(same_runs(runs, plain)) << c.name;
    EXPECT_EQ(before - runs.size(), c.merges) << c.name;
  }
  // Many runs on one line, each too far from the next to merge, and a pair that merges at
  // the far end: more comparisons than the look for partners allows itself.
  std::vector<Seg> line;
  for (std::uint64_t i = 0; i < 600; ++i) {
    const float x = 30.0F * static_cast<float>(i);
    line.push_back(run(i, Rect{x, 0, x + 10, 10}, 10));
  }
  line.push_back(run(600, Rect{17990, 0, 18000, 10}, 10));
  std::vector<Seg> plain = copy_of(line);
  merge_runs(line);
  restart_merge(plain);
  EXPECT_TRUE(same_runs(line, plain));
  EXPECT_EQ(line.size(), 600U);
}

TEST(RunMerging, TestsOfOnePair) {
  struct Case {
    const char* name;
    Rect a;
    float ha;
    Rect b;
    float hb;
    bool merges;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Case> cases = {
      {"touching", {0, 0, 10, 10}, 10, {10, 0, 20, 10}, 10, true},
      {"gap below 1.2 heights", {0, 0, 10, 10}, 10, {21.9F, 0, 30, 10}, 10, true},
      {"gap of 1.2 heights", {0, 0, 10, 10}, 10, {22, 0, 30, 10}, 10, false},
      {"centres 0.3 heights apart", {0, 0, 10, 10}, 10, {10, 3, 20, 13}, 10, false},
      {"larger cannot absorb one 40 percent smaller",
       {0, 0, 10, 14},
       14,
       {10, 2, 20, 12},
       10,
       false},
      {"smaller absorbs one 40 percent larger", {0, 2, 10, 12}, 10, {10, 0, 20, 14}, 14, true},
      {"one gap not a number", {0, 0, nan, 10}, 10, {5, 0, 20, 10}, 10, true},
      {"centre not a number", {0, nan, 10, 10}, 10, {10, 0, 20, 10}, 10, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runs_merge(run(0, c.a, c.ha), run(1, c.b, c.hb)), c.merges) << c.name;
  }
}

}  // namespace
