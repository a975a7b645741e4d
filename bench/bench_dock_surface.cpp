// One headless frame of the program's default workspace drawn through the dock with
// empty panel bodies.
#include <benchmark/benchmark.h>

#include "folium/ui/panels/docking.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

void BM_DefaultWorkspaceFrame(benchmark::State& state) {
  loom_ui::gui::Harness h({1600, 1000});
  auto workspace = folium_ui::docking::Workspace::defaults();
  folium_ui::docking::Bodies bodies;
  double now = 0;
  for (auto _ : state) {
    now += 0.016;
    h.frame(now, [&](loom_ui::gui::Ui& ui) {
      auto actions = folium_ui::docking::draw(ui, workspace.layout, bodies);
      benchmark::DoNotOptimize(actions.size());
    });
  }
}
BENCHMARK(BM_DefaultWorkspaceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
