// One headless frame of the open command palette: every command-table entry, tool group
// and catalogue tool scored, ranked and the first rows drawn; and one frame of the Menu
// popup with the File body open.
#include <benchmark/benchmark.h>

#include "folium/ui/app.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/chrome/palette.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

template <class Draw>
void frames(benchmark::State& state, folium_ui::FoliumApp& app, Draw draw,
            loom_ui::gui::Harness& h) {
  folium_ui::icons::install_decoder(h.ctx());
  double now = 0;
  // The fonts and icons are built before the measured frames.
  for (int i = 0; i < 3; ++i) {
    now += 0.016;
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now, [&](loom_ui::gui::Ui& ui) { draw(ui, app); });
  }
  for (auto _ : state) {
    now += 0.016;
    h.frame(now, [&](loom_ui::gui::Ui& ui) { draw(ui, app); });
  }
}

void BM_PaletteFrame(benchmark::State& state, const char* query) {
  loom_ui::gui::Harness h({1600, 1000});
  auto app = folium_ui::FoliumApp::create();
  folium_ui::chrome_of(*app).state().palette_open = true;
  frames(
      state, *app,
      [query](loom_ui::gui::Ui& ui, folium_ui::FoliumApp& a) {
        folium_ui::chrome_of(a).state().palette_open = true;
        folium_ui::chrome_of(a).state().palette_query = query;
        folium_ui::palette::window(a, ui.ctx());
      },
      h);
}
BENCHMARK_CAPTURE(BM_PaletteFrame, empty_query, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PaletteFrame, query_rot, "rot")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PaletteFrame, no_match, "qqqzzz")->Unit(benchmark::kMicrosecond);

void BM_MainMenuFileBody(benchmark::State& state) {
  loom_ui::gui::Harness h({1600, 1000});
  auto app = folium_ui::FoliumApp::create();
  // The File title under the pointer keeps its body open.
  h.move({60, 46 + 12});
  frames(
      state, *app,
      [](loom_ui::gui::Ui& ui, folium_ui::FoliumApp& a) {
        auto region = ui.child("menu", {10, 46, 240, 46 + folium_ui::chrome::main_menu_height()});
        folium_ui::chrome::main_menu(region, a, folium_ui::theme::Tokens::get(ui.ctx()).text_muted);
      },
      h);
}
BENCHMARK(BM_MainMenuFileBody)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
