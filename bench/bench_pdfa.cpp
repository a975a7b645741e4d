// PDF/A on the UI thread: `verify` of the 200 pages of two-column text that
// `bench/make_fixtures.py` writes as text200.pdf (made here the same way), and the sRGB
// profile the conversion embeds. Targets (release): verify under 300 ms, icc::srgb under
// 50 µs.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/preflight/icc.hpp"
#include "folium/preflight/preflight.hpp"
#include "fresh_open.hpp"
#include "two_columns.hpp"

namespace {

folium_cos::document::Document two_column_document(int pages) {
  auto doc = bench_pages::open_pdf_text(bench_pages::two_column_pdf(pages));
  return doc ? std::move(*doc) : folium_cos::document::Document::new_empty();
}

// Each run opens the file afresh, as a newly opened document is verified: nothing read yet.
void BM_PdfaVerify(benchmark::State& state) {
  const std::string pdf = bench_pages::two_column_pdf(200);
  std::size_t issues = 0;
  bench_pages::time_on_fresh_documents(state, pdf, [&](folium_cos::document::Document& doc) {
    issues = folium_preflight::verify(doc, folium_preflight::Level::A2b).size();
  });
  state.counters["issues"] = static_cast<double>(issues);
}
BENCHMARK(BM_PdfaVerify)->Unit(benchmark::kMillisecond);

// Verifying the same document again, its objects read once already.
void BM_PdfaVerifyAgain(benchmark::State& state) {
  const auto doc = two_column_document(200);
  for (auto _ : state)
    benchmark::DoNotOptimize(folium_preflight::verify(doc, folium_preflight::Level::A2b));
}
BENCHMARK(BM_PdfaVerifyAgain)->Unit(benchmark::kMillisecond);

void BM_SrgbProfile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(folium_preflight::icc::srgb());
}
BENCHMARK(BM_SrgbProfile)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
