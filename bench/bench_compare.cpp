// Comparing documents, the screens' share: a frame of the Compare tab over 2,500
// differences, 2,000 of them listed (target: at most 4 ms), and the marks of 5,000 changes
// and 500 visual regions made for the newer version's pages (target: at most 20 ms beyond
// the session's own comparison).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench_peers.hpp"
#include "folium/ui/compare/compare_ui.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using folium_bench::thread_seconds;
namespace compare_ui = folium_ui::compare_ui;

// `n` changes over pages of 50 each, every kind in turn, two line boxes each.
folium_compare::Comparison compare_changes(std::size_t n) {
  folium_compare::Comparison c;
  for (std::size_t i = 0; i < n; ++i) {
    folium_compare::Change change;
    change.kind = static_cast<folium_compare::ChangeKind>(i % 3);
    change.old_side.text = "old words " + std::to_string(i);
    change.new_side.text = "new words " + std::to_string(i);
    change.new_side.page = static_cast<std::uint32_t>(i / 50);
    const double y = 700 - static_cast<double>(i % 50) * 12;
    change.new_side.rects = {{72, y, 300, y + 10}, {72, y - 12, 200, y - 2}};
    c.changes.push_back(change);
  }
  return c;
}

void BM_CompareTabFrame(benchmark::State& state) {
  compare_ui::CompareState s;
  s.comparison = compare_changes(2500);
  s.new_doc = folium_engine::DocId{1};
  loom_ui::gui::Harness h{{400, 1000}};
  double now = 0;
  const auto frame = [&] {
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now += 0.016, [&](loom_ui::gui::Ui& ui) {
      folium_ui::panels::Column col(ui.child("tab", {10, 50, 390, 1000}));
      benchmark::DoNotOptimize(compare_ui::panel(col, folium_ui::theme::Tokens::get(ui.ctx()), s,
                                                 folium_engine::DocId{1}));
    });
  };
  folium_bench::slowest_kept_frame(state, frame);
}
BENCHMARK(BM_CompareTabFrame)->Unit(benchmark::kMillisecond);

void BM_CompareMarks(benchmark::State& state) {
  const folium_compare::Comparison c = compare_changes(5000);
  std::vector<folium_engine::VisualDifference> visual;
  for (std::size_t i = 0; i < 500; ++i)
    visual.push_back({i / 5, {400, 100.0 + static_cast<double>(i % 5) * 100, 500,
                              150.0 + static_cast<double>(i % 5) * 100}});
  double slowest = 0;
  for (auto _ : state) {
    const double t0 = thread_seconds();
    benchmark::DoNotOptimize(compare_ui::marks_of(c, visual));
    slowest = std::max(slowest, thread_seconds() - t0);
  }
  state.counters["slowest_ms"] = slowest * 1e3;
}
BENCHMARK(BM_CompareMarks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
