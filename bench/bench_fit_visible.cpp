// Fit visible runs on the UI thread: the current page drawn at about 800 pixels on its
// longer side and scanned for ink. Target: under 60 ms for a letter page of text, render
// and scan; the scan alone under 2 ms.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench_pages.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/fit_visible.hpp"

namespace {

void BM_FitVisibleTextPage(benchmark::State& state) {
  auto app = folium_ui::FoliumApp::create();
  const std::string pdf = folium_bench::text_pages(1);
  if (!opener_of(*app).open_bytes_with_focus("text.pdf", std::nullopt, {pdf.begin(), pdf.end()},
                                          true)) {
    state.SkipWithError("the page did not open");
    return;
  }
  auto& view = app->tabs.front()->view;
  for (auto _ : state) {
    // The page as the last frame placed it, at 100 %.
    view.drawn.viewport = {0, 0, 1200, 900};
    view.drawn.page_rects = {{0, {192, 28, 1008, 1084}}};
    view.zoom = 1.0f;
    auto fitted = folium_ui::canvas::fit_visible(app->session.get(view.doc), view);
    benchmark::DoNotOptimize(fitted);
  }
  state.counters["zoom"] = view.zoom;
}
BENCHMARK(BM_FitVisibleTextPage)->Unit(benchmark::kMillisecond);

// The scan of a letter page's render (800 × 1035 pixels) with ink in its middle.
void BM_InkScan(benchmark::State& state) {
  const std::uint32_t w = 800, h = 1035;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
  for (std::uint32_t y = 300; y < 700; y += 11)
    for (std::uint32_t x = 60; x < 740; x += 3) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = p[1] = p[2] = 0;
    }
  for (auto _ : state) {
    auto ink = folium_ui::canvas::ink_bounds(rgba, w, h);
    benchmark::DoNotOptimize(ink);
  }
}
BENCHMARK(BM_InkScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
