// The accessibility check on the UI thread: `check` with the default options over the 200
// pages of two-column text that `bench/make_fixtures.py` writes as text200.pdf (made here the
// same way). Target (release): under 400 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/a11y/check.hpp"
#include "folium/cos/document.hpp"
#include "fresh_open.hpp"
#include "two_columns.hpp"

namespace {

// Each run opens the file afresh, as a newly opened document is checked: nothing read yet.
void BM_AccessibilityCheck(benchmark::State& state) {
  const std::string pdf = bench_pages::two_column_pdf(200);
  std::size_t failed = 0;
  bench_pages::time_on_fresh_documents(state, pdf, [&](folium_cos::document::Document& doc) {
    failed = folium_a11y::check(doc, folium_a11y::Options{}).count(folium_a11y::Status::Failed);
  });
  state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_AccessibilityCheck)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
