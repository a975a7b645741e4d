// The name an Action Wizard result gets in a folder that already holds many earlier
// results: report.pdf and report (2).pdf to report (9999).pdf, so the search walks every
// counter before it finds report (10000).pdf.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "folium/testing/tools.hpp"
#include "folium/ui/actions/actions_ui.hpp"

namespace {

void BM_OutputNameInAFullFolder(benchmark::State& state) {
  folium_testing::TempDir dir;
  std::ofstream(dir / "report.pdf") << "x";
  for (int k = 2; k <= 9999; ++k)
    std::ofstream(dir / ("report (" + std::to_string(k) + ").pdf")) << "";
  for (auto _ : state) {
    auto path = folium_ui::actions_ui::free_name(dir.path(), "report.pdf");
    if (!path || path->filename() != "report (10000).pdf") state.SkipWithError("wrong name");
    benchmark::DoNotOptimize(path);
  }
}
BENCHMARK(BM_OutputNameInAFullFolder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
