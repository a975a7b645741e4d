// The frame logic while a smaller copy is being made: the job is held before it runs, so
// every frame polls it and fills the progress notice. Target: under 0.1 ms a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/opener.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

void BM_LogicWhileOptimizing(benchmark::State& state) {
  loom_ui::gui::Harness h({1440, 920});
  auto app = folium_ui::FoliumApp::create();
  const std::string pdf = folium_testing::blank_pdf(10);
  (void)opener_of(*app).open_bytes_with_focus("doc.pdf", std::nullopt,
                                           std::vector<std::uint8_t>(pdf.begin(), pdf.end()), true);
  // The job waits here for the whole run: the frames see it running.
  std::vector<std::function<void()>> held;
  app->jobs.set_starter([&held](folium_engine::jobs::Jobs::Task task) -> folium_engine::jobs::Started {
    held.push_back(std::move(task));
    return {};
  });
  double now = 1;
  h.frame(now, [&](loom_ui::gui::Ui& ui) { app->logic(ui.ctx()); });
  (void)app->execute("optimize.reduce");
  for (auto _ : state) {
    now += 0.016;
    std::chrono::duration<double> spent{};
    h.frame(now, [&](loom_ui::gui::Ui& ui) {
      const auto start = std::chrono::steady_clock::now();
      app->logic(ui.ctx());
      spent = std::chrono::steady_clock::now() - start;
    });
    state.SetIterationTime(spent.count());
  }
  state.counters["progress_shown"] = app->notice.progress ? 1 : 0;
  app->jobs.set_starter(nullptr);
}
BENCHMARK(BM_LogicWhileOptimizing)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
