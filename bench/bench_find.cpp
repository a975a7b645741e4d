// One keystroke of the find: searching again over 1,000 loaded page text layers of a
// few hundred words each. It runs on the UI thread, so it should fit in one frame (8 ms).
// Beside it, the first search after the find opens (every page prepared for searching)
// and the pages searched straight from their layers, preparing each anew every time.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "folium/ui/doc_view.hpp"
#include "folium/render/text/search.hpp"
#include "folium/ui/documents/opening.hpp"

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

const std::string kQueries[] = {"n", "ne", "nee", "need", "needl", "needle"};

folium_ui::canvas::DocView loaded_view() {
  folium_ui::canvas::DocView view;
  view.page_count = 1000;
  view.page_heights.assign(1000, 800);
  for (std::uint64_t p = 0; p < 1000; ++p) view.render.text_layers[p] = page_of(p);
  view.open_find(false);
  view.page = 500;
  return view;
}

void BM_RerunFind(benchmark::State& state) {
  auto view = loaded_view();
  view.find->query = "x";
  view.rerun_find();  // the find was open before the keystrokes
  std::size_t i = 0;
  for (auto _ : state) {
    view.find->query = kQueries[i++ % 6];
    view.rerun_find();
    benchmark::DoNotOptimize(view.find->matches.data());
  }
  state.counters["matches"] = static_cast<double>(view.find->matches.size());
}
BENCHMARK(BM_RerunFind)->Unit(benchmark::kMillisecond);

// The first search of a freshly opened find prepares every page.
void BM_FirstFind(benchmark::State& state) {
  auto view = loaded_view();
  std::size_t i = 0;
  for (auto _ : state) {
    // Layers the find has not seen yet.
    state.PauseTiming();
    for (auto& [p, layer] : view.render.text_layers)
      layer = std::make_shared<const text::PageText>(*layer);
    state.ResumeTiming();
    view.find->query = kQueries[i++ % 6];
    view.rerun_find();
    benchmark::DoNotOptimize(view.find->matches.data());
  }
}
BENCHMARK(BM_FirstFind)->Unit(benchmark::kMillisecond);

// Every page searched from its text layer, preparing it anew.
void BM_SearchLayersAfresh(benchmark::State& state) {
  const auto view = loaded_view();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& query = kQueries[i++ % 6];
    std::size_t hits = 0;
    for (const auto& [p, layer] : view.render.text_layers)
      hits += folium_render::text::find_opts(*layer, query, false, false).size();
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_SearchLayersAfresh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
