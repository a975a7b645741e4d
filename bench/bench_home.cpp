// One headless frame of the home screen with 8 pinned folders of 100 PDFs each and 12
// recent files (target: under 2 ms of CPU), and the pinned-folder scan of one folder of
// 20,000 entries, a third of them PDFs (the most a scan examines; it runs on the
// "folium-folders" worker, never on the UI thread): the time is reported, there is no target.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "folium/ui/app.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/look/logo.hpp"
#include "folium/ui/home/folders.hpp"
#include "folium/ui/home/family.hpp"
#include "folium/ui/home/home.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

namespace fs = std::filesystem;

void BM_HomeFrame(benchmark::State& state) {
  loom_ui::gui::Harness h({1600, 1000});
  folium_ui::icons::install_decoder(h.ctx());
  folium_ui::widgets::install_logo(h.ctx());
  auto app = folium_ui::FoliumApp::create();
  app->ctx = &h.ctx();
  // No scan runs: the listings below stand for the last one's.
  pinned_of(*app).state.start = [](std::function<void()>) { return false; };
  for (int f = 0; f < 8; ++f) {
    const std::string folder = "/home/u/Documents/Scans " + std::to_string(f);
    pinned_of(*app).state.folders.push_back(folder);
    folium_ui::folders_ui::FolderListing listing{folder, {}, 100, false};
    for (int i = 0; i < 100; ++i) {
      const std::string name = "invoice " + std::to_string(f) + "-" + std::to_string(i) + ".pdf";
      listing.files.push_back({name, folder + "/" + name, 48000u + 1000u * static_cast<std::uint64_t>(i),
                               folium_ui::folders_ui::file_time(1'700'000'000 - 3600 * i, 0)});
    }
    pinned_of(*app).state.listings.push_back(std::move(listing));
  }
  for (int i = 0; i < 12; ++i)
    home_of(*app).recent().push_back({"report " + std::to_string(i) + ".pdf",
                           "/home/u/Documents/report " + std::to_string(i) + ".pdf",
                           static_cast<std::uint64_t>(i + 1), 250'000u * static_cast<unsigned>(i + 1)});
  double now = 0;
  const auto frame = [&] {
    now += 0.016;
    h.frame(now, [&](loom_ui::gui::Ui& ui) { folium_ui::home_of(*app).show(ui); });
  };
  // The fonts are built before the measured frames.
  for (int i = 0; i < 3; ++i) {
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    frame();
  }
  for (auto _ : state) frame();
}
BENCHMARK(BM_HomeFrame)->Unit(benchmark::kMicrosecond);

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
