// The print-ready file of a long document as a whole process: `quire_print_probe impose`
// of the 1,000 pages of two-column text that `bench/make_fixtures.py` writes as
// text1000.pdf (made here the same way), four pages a sheet. Target: under 1 s wall.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folium/testing/bench_tools.hpp"
#include "two_columns.hpp"

namespace {

constexpr int PAGES = 1000;

void BM_ImposeFourUp(benchmark::State& state) {
  const std::string in =
      folium_testing::temp_file("text1000.pdf", bench_pages::two_column_pdf(PAGES));
  if (in.empty()) {
    state.SkipWithError("the document could not be written");
    return;
  }
  const std::string out = (std::filesystem::path(in).parent_path() / "sheets.pdf").string();
  const std::string command =
      std::string(PRINT_PROBE_EXE) + " impose " + in + " " + out + " --layout multiple 4";
  for (auto _ : state) {
    if (!folium_testing::run_command(command)) state.SkipWithError("quire_print_probe failed");
  }
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(in).parent_path(), ec);
}
BENCHMARK(BM_ImposeFourUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
