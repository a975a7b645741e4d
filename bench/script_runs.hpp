#pragma once
// The loop the document-script benchmarks time: one script run from start to outcome, with
// the session's loop limit of 1,000,000 and recursion limit of 256, on a thread of its own
// (folium_js::run) or on the calling thread (folium_js::run_here).

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "folium/js/run.hpp"

namespace folium_bench {

using ScriptRun = decltype(&folium_js::run);

inline void time_script_runs(benchmark::State& state, ScriptRun run, std::string_view source,
                             const folium_js::Event& event,
                             const std::vector<folium_js::FieldState>& fields = {}) {
  for (auto _ : state) {
    auto out = run(source, event, {}, fields, {}, 1'000'000, 256);
    benchmark::DoNotOptimize(out);
  }
}

}  // namespace folium_bench
