// Search and column text over a dense page: both rebuild their working data on every call.

#include <benchmark/benchmark.h>

#include <numeric>
#include <string>
#include <vector>

#include "folium/render/text/page_text.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/render/text/search.hpp"

namespace {

namespace t = folium_render::text;

t::PageText dense_page() {
  // About 4,000 glyphs: 80 lines of Latin words with accented and Greek letters mixed in.
  const std::vector<std::string> chars = {"l", "o", "r", "e", "m", "\xc3\xa9", "\xce\xa3", "I"};
  t::PageText page;
  for (std::uint32_t line = 0; line < 80; ++line) {
    for (int i = 0; i < 50; ++i) {
      t::TextGlyph g;
      g.text = chars[static_cast<std::size_t>(i * 7 + line) % chars.size()];
      const float x = static_cast<float>(i) * 10.0F + (line % 2 == 0 ? 0.0F : 300.0F);
      const float y = static_cast<float>(line / 2) * 14.0F;
      g.rect = t::Rect{x, y, x + 9, y + 12};
      page.push(std::move(g), line, i % 6 == 0);
    }
  }
  return page;
}

void BM_FindIgnoringCase(benchmark::State& state) {
  // Built before the loop, so that only the search is timed.
  const t::PageText page = dense_page();
  for (auto _ : state) benchmark::DoNotOptimize(t::find_opts(page, "REM", false, false));
}
BENCHMARK(BM_FindIgnoringCase);

void BM_FindWholeWordsMatchCase(benchmark::State& state) {
  const t::PageText page = dense_page();
  for (auto _ : state) benchmark::DoNotOptimize(t::find_opts(page, "lor", true, true));
}
BENCHMARK(BM_FindWholeWordsMatchCase);

void BM_ColumnTextWholePage(benchmark::State& state) {
  const t::PageText page = dense_page();
  // The indexes 0 to size - 1, so the whole page is asked for; filling them is not timed either.
  std::vector<std::size_t> all(page.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  for (auto _ : state) benchmark::DoNotOptimize(t::column_text(page, all));
}
BENCHMARK(BM_ColumnTextWholePage);

}  // namespace
BENCHMARK_MAIN();
