// One frame of the open Preferences dialog with every section drawn: the 22 interface
// languages behind their combo, the twelve date presets each formatted with today's date,
// the theme cards' pictures and the reading colour rows (target: under 3 ms of CPU). A
// second case draws it with the language list open, all 23 items laid out.
#include <benchmark/benchmark.h>

#include "bench_dialogs.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/ui/canvas/document_area.hpp"

namespace {

void BM_PreferencesFrame(benchmark::State& state) {
  const bool list_open = state.range(0) == 1;
  // Tall enough that the scrolling body shows every section at once.
  folium_bench::DialogRig rig({1200, 2600});
  auto& app = rig.app;
  auto& h = rig.h;
  app->dialog = folium_ui::Dialog{"Preferences"};
  // Reading colours on, so that the colour buttons and their toggles are drawn too.
  document_area_of(*app).reading_colors() = folium_render::reading::ReadingColors{{255, 255, 0}, {0, 0, 0}, false, true};
  const auto frame = [&] { rig.frame(); };
  // The fonts, icons and the dialog's first layout come before the measured frames.
  for (int i = 0; i < 4; ++i) frame();
  if (list_open) {
    const auto combo = h.ctx().registry().find(loom_ui::gui::Role::Button, "Interface language");
    if (!combo) {
      state.SkipWithError("the language combo was not drawn");
      return;
    }
    h.ctx().registry().queue({combo->id, loom_ui::gui::ActionKind::Click, {}});
    for (int i = 0; i < 3; ++i) frame();
  }
  for (auto _ : state) frame();
  std::size_t items = 0;
  for (const auto& n : h.ctx().registry().last_frame())
    if (n.role == loom_ui::gui::Role::MenuItem) ++items;
  state.counters["list_items"] = static_cast<double>(items);
  state.counters["widgets"] = static_cast<double>(h.ctx().registry().last_frame().size());
  if (!app->dialog) state.SkipWithError("the dialog closed");
  // The last section's toggle proves the whole body was drawn.
  if (!h.ctx().registry().find(loom_ui::gui::Role::CheckBox, "Enable Acrobat JavaScript"))
    state.SkipWithError("the body was not drawn to its end");
}
BENCHMARK(BM_PreferencesFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
