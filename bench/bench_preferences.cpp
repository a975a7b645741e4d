// One frame of the open Preferences dialog with every section drawn: the 22 interface
// languages behind their combo, the twelve date presets each formatted with today's date,
// the theme cards' pictures and the reading colour rows (target: under 3 ms of CPU). A
// second case draws it with the language list open, all 23 items laid out.
#include <benchmark/benchmark.h>

#include "folium/render/reading/reading_colors.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

void BM_PreferencesFrame(benchmark::State& state) {
  const bool list_open = state.range(0) == 1;
  // Tall enough that the scrolling body shows every section at once.
  loom_ui::gui::Harness h({1200, 2600});
  folium_ui::icons::install_decoder(h.ctx());
  auto app = folium_ui::FoliumApp::create();
  app->ctx = &h.ctx();
  app->language = "en";
  app->dialog = folium_ui::Dialog{folium_ui::Dialog::Preferences};
  // Reading colours on, so that the colour buttons and their toggles are drawn too.
  app->reading_colors = folium_render::reading::ReadingColors{{255, 255, 0}, {0, 0, 0}, false, true};
  double now = 0;
  auto frame = [&] {
    now += 0.016;
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now, [&](loom_ui::gui::Ui&) {
      folium_ui::i18n::set_current(folium_ui::i18n::Lang::from_pref(app->language));
      folium_ui::dialogs::show(*app, h.ctx());
    });
  };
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
