// The pinned-folder scan of one folder of 20,000 entries, a third of them PDFs (the most
// a scan examines; it runs on the "folium-folders" worker, never on the UI thread): the
// time is reported, there is no target.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "folium/ui/home/folders.hpp"

namespace {

namespace fs = std::filesystem;

void BM_ListFolderOfTwentyThousand(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "quire-bench-folder-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  for (int i = 0; i < 20000; ++i) {
    const char* ext = i % 3 == 0 ? ".pdf" : i % 3 == 1 ? ".txt" : ".PDF.bak";
    std::ofstream(dir / ("entry" + std::to_string(i) + ext)) << "x";
  }
  std::size_t total = 0;
  for (auto _ : state) {
    const auto listing = folium_ui::folders_ui::list(dir.string());
    total = listing.total;
    benchmark::DoNotOptimize(listing);
  }
  state.counters["pdfs"] = static_cast<double>(total);
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_ListFolderOfTwentyThousand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
