// Reading a dense page's text model: the paragraphs of a page of 120 lines of 14 words, each
// word a text object of its own in Courier (about 10,000 operators), and the session's cached answer
// for the same page, which the page canvas asks for every frame while a text tool is active.
// The page is the one `bench/make_fixtures.py` writes as dense.pdf, made here the same way.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/edit/text.hpp"
#include "folium/engine/document.hpp"
#include "dense_page.hpp"
#include "keep_memory.hpp"

namespace {

using folium_cos::document::Document;


using bench_pages::dense_pdf;

Document open_dense() {
  const std::string pdf = dense_pdf();
  return *Document::open(folium_testing::buffer_of(pdf));
}

void BM_TextBlocksDensePage(benchmark::State& state) {
  const Document doc = open_dense();
  std::size_t blocks = 0;
  for (auto _ : state) {
    auto result = folium_edit::text::text_blocks(doc, 0);
    blocks = result->size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_TextBlocksDensePage)->Unit(benchmark::kMillisecond);

void BM_ReadingBlocksDensePage(benchmark::State& state) {
  const Document doc = open_dense();
  for (auto _ : state) benchmark::DoNotOptimize(folium_edit::text::reading_blocks(doc, 0));
}
BENCHMARK(BM_ReadingBlocksDensePage)->Unit(benchmark::kMillisecond);

void BM_EditorTextBlocksCacheHit(benchmark::State& state) {
  folium_engine::Editor editor;
  editor.store = open_dense();
  benchmark::DoNotOptimize(editor.text_blocks(0));
  for (auto _ : state) benchmark::DoNotOptimize(editor.text_blocks(0));
}
BENCHMARK(BM_EditorTextBlocksCacheHit)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
