// Rewriting a paragraph of the dense page (120 lines of 14 words in Courier, one paragraph)
// with a text of 2,000 characters: the whole edit as the session applies it (33 ms); the
// editor's layout, asked for on every keystroke (16 ms); the preview of the page without the
// paragraph (20 ms); and the scan colours sampled under a 1000 × 500 paragraph (100 ms).

#include <benchmark/benchmark.h>

#include <cstdio>

#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/scan_colours.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "dense_page.hpp"
#include "dense_session.hpp"
#include "keep_memory.hpp"
#include "folium/engine/text_preview.hpp"

namespace {

using folium_cos::document::Document;

std::string two_thousand() {
  std::string text;
  for (std::size_t i = 0; text.size() < 2000; ++i) {
    if (!text.empty()) text += ' ';
    text += bench_pages::kWords[i % bench_pages::kWords.size()];
  }
  text.resize(2000);
  return text;
}

const std::string kText = two_thousand();

void BM_RewriteBlockSession(benchmark::State& state) {
  bench_pages::time_edit(state, folium_engine::Edit::RewriteBlock{0, 0, kText, {}});
}
BENCHMARK(BM_RewriteBlockSession)->Unit(benchmark::kMillisecond);

// `read(doc)` of the dense page's document, timed; the first failure ends the benchmark with
// its message.
template <typename Read>
void time_on_dense_page(benchmark::State& state, Read read) {
  folium_engine::Session session;
  const auto id = bench_pages::open_dense(state, session);
  if (!id) return;
  const folium_engine::Document& doc = *session.get(*id);
  for (auto _ : state) {
    auto made = read(doc);
    if (!made) {
      state.SkipWithError(made.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(made);
  }
}

void BM_TextEditLayout(benchmark::State& state) {
  time_on_dense_page(state, [](const folium_engine::Document& doc) {
    return doc.text_edit_layout(0, 0, kText, {});
  });
}
BENCHMARK(BM_TextEditLayout)->Unit(benchmark::kMillisecond);

void BM_TextEditPreview(benchmark::State& state) {
  time_on_dense_page(state, [](const folium_engine::Document& doc) {
    return doc.text_edit_preview(0, 0);
  });
}
BENCHMARK(BM_TextEditPreview)->Unit(benchmark::kMillisecond);

// A page of 1100 × 700 points with one invisible paragraph of 1000 × 500 over a grey shape.
std::string wide_scan() {
  return bench_pages::courier_page_pdf(
      "q 0.3 g 50 100 1000 500 re f Q BT 3 Tr /F1 500 Tf 1 0 0 0.8 50 120 Tm (WWW) Tj ET", 1100, 700);
}

void BM_ScanColours(benchmark::State& state) {
  const auto doc = Document::open(folium_testing::buffer_of(wide_scan()));
  if (!doc) {
    state.SkipWithError("the scan did not open");
    return;
  }
  const auto blocks = folium_edit::text::text_blocks(*doc, 0);
  if (!blocks || blocks->empty()) {
    state.SkipWithError("the scan has no paragraph");
    return;
  }
  folium_edit::text::TextBlock block = blocks->front();
  block.bbox = {50, 100, 1050, 600};
  block.invisible = true;
  const auto info =
      folium_render::inspect::PageInfo::make("1", {0, 0, 1100, 700}, {0, 0, 1100, 700}, 0, 1);
  for (auto _ : state) {
    auto colours = folium_engine::scan_colours::sample(*doc, info, 0, block);
    if (!colours) {
      state.SkipWithError("nothing was sampled");
      return;
    }
    benchmark::DoNotOptimize(colours);
  }
}
BENCHMARK(BM_ScanColours)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
