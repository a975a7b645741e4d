// Find text and redact over the 200 pages of two-column text, on the UI thread as the dialog
// runs it: one renderer over the file's bytes, each page's text searched for one word as it
// is read and its hits made into marks. Beside it, the page texts alone read as `quire_probe text`
// reads them. Target (release): the search within 1.3 times the probe's reading (the
// counter search_over_text), for a word found nowhere (0) and one on every line (1). The
// binary runs with the program's allocator policy, as the window and the probe do.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_clock.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/queries.hpp"
#include "folium/ui/redaction/prefs.hpp"
#include "folium/ui/redaction/search.hpp"
#include "keep_memory.hpp"
#include "two_columns.hpp"
#include "folium/testing/buffers.hpp"

namespace {

constexpr std::size_t kPages = 200;

folium_cos::bytes::Buffer file_bytes() {
  const std::string pdf = bench_pages::two_column_pdf(static_cast<int>(kPages));
  return folium_testing::buffer_of(pdf);
}

// What `quire_probe text` does: every page's text, made plain.
std::size_t probe_text(const folium_cos::bytes::Buffer& bytes) {
  folium_render::raster::PageRenderer renderer(bytes, {});
  folium_render::raster::RenderRequest request;
  request.kind = folium_render::raster::RequestKind::Text;
  std::size_t chars = 0;
  for (std::size_t page = 0;; ++page) {
    request.page = page;
    const auto done = renderer.render(request);
    if (done.error || !done.text) break;
    chars += folium_render::text::plain_text(*done.text).size();
  }
  return chars;
}

// What the dialog's Mark all does, up to the one edit it hands on.
std::size_t redact_search(const folium_cos::bytes::Buffer& bytes,
                          const folium_ui::redact_ui::SearchDraft& draft,
                          const std::vector<folium_render::inspect::PageInfo>& infos) {
  return folium_ui::redact_ui::search_document(bytes, {}, infos, draft, {}, "Ana").count;
}

void BM_RedactSearch(benchmark::State& state) {
  static const folium_cos::bytes::Buffer bytes = file_bytes();
  const std::vector<folium_render::inspect::PageInfo> infos(
      kPages, folium_render::inspect::PageInfo::make("1", {0, 0, 612, 792}, {0, 0, 612, 792}, 0, 1));
  folium_ui::redact_ui::SearchDraft draft;
  draft.text = state.range(0) == 0 ? "budget" : "wrap";
  double text_ms = 0;
  double search_ms = 0;
  std::size_t marks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto before = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(probe_text(bytes));
    text_ms += folium_bench::ms_since(before);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    marks = redact_search(bytes, draft, infos);
    search_ms += folium_bench::ms_since(start);
  }
  state.counters["marks"] = static_cast<double>(marks);
  state.counters["search_over_text"] = text_ms > 0 ? search_ms / text_ms : 0;
}
BENCHMARK(BM_RedactSearch)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
BENCHMARK_MAIN();
