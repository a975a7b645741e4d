// The frame logic of an idle frame (no input, no worker results) with 20 open documents:
// the time of `FoliumApp::logic` alone, inside a headless frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/doc_view.hpp"
#include "logic_frames.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

void BM_IdleLogic(benchmark::State& state) {
  loom_ui::gui::Harness h({1440, 920});
  auto app = folium_ui::FoliumApp::create();
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i)
    (void)opener_of(*app).open_bytes_with_focus("doc" + std::to_string(i) + ".pdf", std::nullopt,
                                             folium_testing::blank_pdf_bytes(10), true);
  double now = 1;
  // The first frame installs the theme; the idle frames come after it.
  bench_pages::logic_frame(h, *app, now);
  bench_pages::time_logic_frames(state, h, *app, now);
  state.counters["documents"] = static_cast<double>(app->tabs.size());
}
BENCHMARK(BM_IdleLogic)->Arg(20)->Apply(bench_pages::logic_frame_runs);

}  // namespace

BENCHMARK_MAIN();
