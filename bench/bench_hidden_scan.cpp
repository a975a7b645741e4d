// The hidden-information scan of the 200-page two-column document, which runs on the UI
// thread as the Remove hidden information dialog opens, beside its budget: two hidden
// content passes over the same document (the scan's hidden-text pass, and the layer pass it
// runs only when some group is hidden). The scan should stay under 1.2 times the pair.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/redact/hidden.hpp"
#include "folium/redact/redact.hpp"
#include "fresh_open.hpp"
#include "two_columns.hpp"

namespace {

namespace sanitize = folium_redact::sanitize;

const folium_cos::document::Document& document() {
  static const folium_cos::document::Document doc = [] {
    return *bench_pages::open_pdf_text(bench_pages::two_column_pdf(200));
  }();
  return doc;
}

void BM_HiddenScan(benchmark::State& state) {
  const auto& doc = document();
  std::size_t hidden_text = 0;
  for (auto _ : state) {
    const auto found = sanitize::scan(doc);
    hidden_text = found[static_cast<std::size_t>(sanitize::Hidden::HiddenText)].count;
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["hidden_text"] = static_cast<double>(hidden_text);
}
BENCHMARK(BM_HiddenScan)->Unit(benchmark::kMillisecond);

// The budget's unit: two counting passes, each on its own copy as the scan makes them.
void BM_TwoContentPasses(benchmark::State& state) {
  const auto& doc = document();
  for (auto _ : state) {
    for (int pass = 0; pass < 2; ++pass) {
      auto copy = doc.clone();
      benchmark::DoNotOptimize(sanitize::content_pass(copy, true, false, false));
    }
  }
}
BENCHMARK(BM_TwoContentPasses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
