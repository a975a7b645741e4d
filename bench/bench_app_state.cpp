// The application state's costs: writing and reading the settings text with one 4 MiB
// custom stamp (text size reported), and one headless frame of a fresh application
// (logic and drawing) once its fonts are built.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "folium/ui/app.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

// Each call builds a new application, so callers share no stamps; the bytes are moved into the
// buffer, which spares a second 4 MiB copy.
std::unique_ptr<folium_ui::FoliumApp> with_big_stamp() {
  auto app = folium_ui::FoliumApp::create();
  std::vector<std::uint8_t> bytes(4 * 1024 * 1024);
  // 31 is odd, so the stored byte runs through all 256 values before it repeats (i = 9 gives 279,
  // kept as 23).
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  custom_stamps_of(*app).add_custom(
      {"Mine", "Big", "big.pdf", 0,
       folium_cos::bytes::make_buffer(std::move(bytes))});
  return app;
}

void BM_Persist(benchmark::State& state) {
  auto app = with_big_stamp();
  std::size_t size = 0;
  for (auto _ : state) {
    std::string text = app->persist();
    size = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["text_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Persist)->Unit(benchmark::kMillisecond);

void BM_Restore(benchmark::State& state) {
  // The application that wrote the text is gone after this statement, so the loop restores from
  // the text alone.
  const std::string text = with_big_stamp()->persist();
  auto app = folium_ui::FoliumApp::create();
  for (auto _ : state) {
    // One application takes each restore, so from the second pass on it starts from the state the
    // pass before left.
    app->restore(text);
    benchmark::DoNotOptimize(custom_stamps_of(*app).custom());
  }
  state.counters["stamps"] = static_cast<double>(custom_stamps_of(*app).custom().size());
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond);

void BM_FreshFrame(benchmark::State& state) {
  loom_ui::gui::Harness h({1440, 920});
  auto app = folium_ui::FoliumApp::create();
  double now = 0;
  auto frame = [&] {
    app->prepare_frame(h.ctx(), 1.0f);
    h.frame(now += 0.016, [&](loom_ui::gui::Ui& ui) {
      app->logic(ui.ctx());
      app->ui(ui.ctx());
    });
  };
  // Two untimed frames bring now to 0.032, so the first timed one runs at 0.048.
  frame();
  frame();
  for (auto _ : state) frame();
}
BENCHMARK(BM_FreshFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
