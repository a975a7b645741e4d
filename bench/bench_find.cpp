// One keystroke of the find: searching again over 1,000 loaded page text layers of a
// few hundred words each. It runs on the UI thread, so it should fit in one frame (8 ms).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "folium/ui/opening.hpp"

namespace {

namespace text = folium_render::text;

std::shared_ptr<text::PageText> page_of(std::size_t seed) {
  static const char* words[] = {"the",     "quick",   "brown",  "fox",      "jumps",
                                "over",    "lazy",    "dog",    "contract", "clause",
                                "payment", "invoice", "needle", "party"};
  auto page = std::make_shared<text::PageText>();
  page->reserve(2000);
  std::uint32_t line = 0;
  float x = 0;
  for (std::size_t w = 0; w < 400; ++w) {
    const std::string word = words[(w * 7 + seed * 13) % 14];
    for (std::size_t i = 0; i < word.size(); ++i) {
      text::TextGlyph g;
      g.text = std::string(1, word[i]);
      g.rect = {x, 20.0f * static_cast<float>(line), x + 6, 20.0f * static_cast<float>(line) + 10};
      page->push(std::move(g), line, i == 0 && x > 0);
      x += 6;
    }
    if (x > 500) {
      x = 0;
      ++line;
    }
  }
  return page;
}

void BM_RerunFind(benchmark::State& state) {
  folium_ui::canvas::DocView view;
  view.page_count = 1000;
  view.page_heights.assign(1000, 800);
  for (std::uint64_t p = 0; p < 1000; ++p) view.text_layers[p] = page_of(p);
  view.open_find(false);
  view.page = 500;
  const std::string queries[] = {"n", "ne", "nee", "need", "needl", "needle"};
  std::size_t i = 0;
  for (auto _ : state) {
    view.find->query = queries[i++ % 6];
    view.rerun_find();
    benchmark::DoNotOptimize(view.find->matches.data());
  }
  state.counters["matches"] = static_cast<double>(view.find->matches.size());
}
BENCHMARK(BM_RerunFind)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
