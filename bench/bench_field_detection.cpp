// Field detection over a snapshot of a 100-page text document: it renders every page for its
// text, groups its words, reads the shapes of its content and runs the detector. Printed
// beside mutool draw -F stext on the same pages (mutool_ms per page, x_mutool: ours over
// its), both processor time, each side's best of a few runs, mutool's net of its start-up.
// The target: within 1.5 times mutool.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_pages.hpp"
#include "bench_peers.hpp"
#include "folium/engine/field_detection.hpp"
#include "folium/engine/session.hpp"
#include "keep_memory.hpp"
#include "folium/testing/buffers.hpp"

namespace {


constexpr int PAGES = 100;

void BM_DetectFields(benchmark::State& state) {
  static const std::string pdf = folium_bench::text_pages(PAGES);
  folium_engine::Session session;
  auto id = session.open("text.pdf", std::nullopt, folium_testing::buffer_of(pdf), std::nullopt);
  if (!id) {
    state.SkipWithError(id.error().message().c_str());
    return;
  }
  auto snapshot = session.snapshot(*id);
  if (!snapshot) {
    state.SkipWithError(snapshot.error().message().c_str());
    return;
  }
  std::vector<double> times;
  for (auto _ : state) {
    const double start = folium_bench::thread_seconds();
    auto found = folium_engine::detect_fields(*snapshot, {});
    benchmark::DoNotOptimize(found.data());
    times.push_back(folium_bench::thread_seconds_since(start) / PAGES);
  }
  const double ours = folium_bench::best_run_seconds(times);
  state.counters["cpu_ms_per_page"] = ours * 1000.0;
  const folium_bench::PeerFile file("text.pdf", pdf);
  folium_bench::peer_beside(
      state, "mutool",
      folium_bench::mutool_draw_seconds(file.path(), 72, "1-" + std::to_string(PAGES), PAGES, "stext"),
      ours);
}
BENCHMARK(BM_DetectFields)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
