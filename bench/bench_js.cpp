// One document script run from `run` to its outcome: the time the window's thread waits
// for a field's calculate script. Target: median within 5 ms for `event.value = 1` over a
// form of 100 text fields. The empty runs show what building the context costs alone. A
// script that never ends holds its caller for its time budget: 1 s for the session's loop
// limit of 1,000,000, with a target of at most 1 s more.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "folium/js/run.hpp"
#include "script_runs.hpp"

namespace {

std::vector<folium_js::FieldState> hundred_fields() {
  std::vector<folium_js::FieldState> fields;
  for (int i = 0; i < 100; ++i) {
    folium_js::FieldState f;
    f.name = "form.field" + std::to_string(i);
    f.values = {std::to_string(i)};
    fields.push_back(std::move(f));
  }
  return fields;
}

void BM_RunEventValue100Fields(benchmark::State& state) {
  folium_bench::time_script_runs(state, folium_js::run, "event.value = 1",
                                 folium_js::Event::field("Calculate", "form.field7", "7"),
                                 hundred_fields());
}
BENCHMARK(BM_RunEventValue100Fields)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same script on the calling thread: the run without its worker thread.
void BM_RunHereEventValue100Fields(benchmark::State& state) {
  folium_bench::time_script_runs(state, folium_js::run_here, "event.value = 1",
                                 folium_js::Event::field("Calculate", "form.field7", "7"),
                                 hundred_fields());
}
BENCHMARK(BM_RunHereEventValue100Fields)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// An empty script with no fields: thread, context, globals and teardown only.
void BM_RunEmpty(benchmark::State& state) {
  folium_bench::time_script_runs(state, folium_js::run, "", folium_js::Event::doc("Console"));
}
BENCHMARK(BM_RunEmpty)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same on the calling thread: context, globals and teardown without the thread.
void BM_RunHereEmpty(benchmark::State& state) {
  folium_bench::time_script_runs(state, folium_js::run_here, "", folium_js::Event::doc("Console"));
}
BENCHMARK(BM_RunHereEmpty)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// From run to outcome for a script that loops for ever: the budget, plus the watchdog's
// wake-up and the teardown.
void BM_RunEndlessLoopStops(benchmark::State& state) {
  const auto event = folium_js::Event::doc("Console");
  for (auto _ : state) {
    auto out = folium_js::run("for (;;) {}", event, {}, {}, {}, 1'000'000, 256);
    if (!out.error) state.SkipWithError("the loop was not stopped");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_RunEndlessLoopStops)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
