// Reading-order layout of large pages of short runs: four columns of lines of words, every
// other line drawn from its last word to its first (each word its own run until merged) and
// every fourth line drawn glyph by glyph from its end. Time per run should stay flat as the
// page grows.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "folium/render/text/layout.hpp"
#include "folium/render/text/page_text.hpp"

namespace {

namespace t = folium_render::text;

constexpr float height = 10.0F;
constexpr float advance = 5.0F;
constexpr float word_gap = 3.0F;
constexpr int words_per_line = 10;
constexpr int columns = 4;

t::TextGlyph glyph(char c, float x, float y) {
  t::TextGlyph g;
  g.text = std::string(1, c);
  g.rect = t::Rect{x, y, x + advance, y + height};
  g.quad = {t::Point{x, y + height}, t::Point{x + advance, y + height}, t::Point{x + advance, y},
            t::Point{x, y}};
  return g;
}

// A page of about `runs` words.
std::vector<t::TextGlyph> page_of(std::int64_t runs) {
  const std::int64_t lines = (runs + words_per_line - 1) / words_per_line;
  const std::int64_t per_column = (lines + columns - 1) / columns;
  std::vector<t::TextGlyph> out;
  out.reserve(static_cast<std::size_t>(runs * 6));
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525U + 1013904223U;
    return seed >> 16U;
  };
  for (std::int64_t l = 0; l < lines; ++l) {
    const float x0 = 320.0F * static_cast<float>(l / per_column);
    const float y = 12.0F * static_cast<float>(l % per_column);
    std::vector<std::vector<t::TextGlyph>> words;
    float x = x0;
    for (int w = 0; w < words_per_line; ++w) {
      const int len = 3 + static_cast<int>(next() % 5);
      std::vector<t::TextGlyph> word;
      for (int i = 0; i < len; ++i) {
        word.push_back(glyph(static_cast<char>('a' + next() % 26), x, y));
        x += advance;
      }
      x += word_gap;
      words.push_back(std::move(word));
    }
    if (l % 4 == 3) {
      for (auto w = words.rbegin(); w != words.rend(); ++w) {
        out.insert(out.end(), w->rbegin(), w->rend());
      }
    } else if (l % 2 == 1) {
      for (auto w = words.rbegin(); w != words.rend(); ++w) {
        out.insert(out.end(), w->begin(), w->end());
      }
    } else {
      for (const auto& w : words) out.insert(out.end(), w.begin(), w.end());
    }
  }
  return out;
}

// The reading order of `page` found again each iteration, counted in the runs the benchmark's
// argument asks for.
void time_arrange(benchmark::State& state, const std::vector<t::TextGlyph>& page) {
  for (auto _ : state) {
    t::Arrangement a = t::arrange(page);
    benchmark::DoNotOptimize(a.order.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Arrange(benchmark::State& state) {
  const std::vector<t::TextGlyph> page = page_of(state.range(0));
  time_arrange(state, page);
  state.counters["glyphs"] = static_cast<double>(page.size());
}
BENCHMARK(BM_Arrange)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Words scattered over the page one by one (labels of a map or a chart): every word is a
// block of its own.
std::vector<t::TextGlyph> scattered(std::int64_t runs) {
  std::vector<t::TextGlyph> out;
  std::uint32_t seed = 777;
  const auto next = [&seed] {
    seed = seed * 1664525U + 1013904223U;
    return seed >> 8U;
  };
  const float side = 60.0F * std::sqrt(static_cast<float>(runs));
  for (std::int64_t r = 0; r < runs; ++r) {
    float x = static_cast<float>(next() % 100000) / 100000.0F * side;
    const float y = static_cast<float>(next() % 100000) / 100000.0F * side;
    for (int i = 0; i < 4; ++i) {
      out.push_back(glyph(static_cast<char>('a' + next() % 26), x, y));
      x += advance;
    }
  }
  return out;
}

void BM_ArrangeScattered(benchmark::State& state) {
  time_arrange(state, scattered(state.range(0)));
}
BENCHMARK(BM_ArrangeScattered)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
