#pragma once
// Documents opened from a whole file's text, and the loop that times one step over a
// document opened afresh for each run, as a newly opened document meets it: nothing of it
// read yet. The opening itself is left out of the time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/testing/buffers.hpp"

namespace bench_pages {

inline auto open_pdf_text(const std::string& pdf) {
  return folium_cos::document::Document::open(folium_testing::buffer_of(pdf));
}

// Runs `step(doc)` once a run on a fresh opening of `pdf`; a file that does not open ends
// the benchmark with an error rather than timing nothing.
template <class Step>
void time_on_fresh_documents(benchmark::State& state, const std::string& pdf, Step step) {
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = open_pdf_text(pdf);
    state.ResumeTiming();
    if (!doc) {
      state.SkipWithError("the document does not open");
      break;
    }
    step(*doc);
  }
}

}  // namespace bench_pages
