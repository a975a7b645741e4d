// One headless frame of the tab strip with fifty document tabs (squeezed and scrolling),
// and one of the mode bar.
#include <benchmark/benchmark.h>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

// Opens fifty blank documents, then times only what draw does inside a harness frame; draw gets
// the frame's Ui and the application. The application's own logic and full window are not run, so
// the figure belongs to the one part drawn.
template <class Draw>
void frames(benchmark::State& state, Draw draw) {
  loom_ui::gui::Harness h({1600, 1000});
  folium_ui::icons::install_decoder(h.ctx());
  auto app = folium_ui::FoliumApp::create();
  for (int i = 0; i < 50; ++i)
    (void)opener_of(*app).open_bytes_with_focus("report " + std::to_string(i) + ".pdf",
                                                std::nullopt, folium_testing::blank_pdf_bytes(),
                                                true);
  double now = 0;
  // The fonts are built before the measured frames.
  for (int i = 0; i < 2; ++i) {
    now += 0.016;
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now, [&](loom_ui::gui::Ui& ui) { draw(ui, *app); });
  }
  for (auto _ : state) {
    now += 0.016;
    h.frame(now, [&](loom_ui::gui::Ui& ui) { draw(ui, *app); });
  }
}

void BM_StripFrameWithFiftyTabs(benchmark::State& state) {
  frames(state, [](loom_ui::gui::Ui& ui, folium_ui::FoliumApp& app) {
    // The child is as wide as the harness window. Fifty tabs across 1600 would have 32 each at
    // most, which is what forces the squeezing.
    auto strip = ui.child("strip", {0, 0, 1600, folium_ui::chrome::kStripHeight});
    folium_ui::chrome::tab_strip(strip, app);
  });
}
BENCHMARK(BM_StripFrameWithFiftyTabs)->Unit(benchmark::kMicrosecond);

void BM_ModeBarFrame(benchmark::State& state) {
  frames(state, [](loom_ui::gui::Ui& ui, folium_ui::FoliumApp& app) {
    // The fifty documents are open here too, though only the bar is drawn.
    auto bar = ui.child("bar", {0, 0, 1600, folium_ui::chrome::kModeBarHeight});
    folium_ui::chrome::mode_bar(bar, app);
  });
}
BENCHMARK(BM_ModeBarFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
