// The frame logic while a smaller copy is being made: the job is held before it runs, so
// every frame polls it and fills the progress notice. Target: under 0.1 ms a frame.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/opener.hpp"
#include "logic_frames.hpp"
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
  bench_pages::logic_frame(h, *app, now);
  (void)app->execute("optimize.reduce");
  bench_pages::time_logic_frames(state, h, *app, now);
  state.counters["progress_shown"] = app->notice.progress ? 1 : 0;
  app->jobs.set_starter(nullptr);
}
BENCHMARK(BM_LogicWhileOptimizing)->Apply(bench_pages::logic_frame_runs);

}  // namespace

BENCHMARK_MAIN();
