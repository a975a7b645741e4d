// The side panels' per-frame work: the Pages tab of a 1,000-page document with every
// cell laid out, and the workspace's bookkeeping around the dock (validate, two
// visibility calls, the reveal queue and publishing the flags).
#include <benchmark/benchmark.h>

#include "folium/ui/app.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/panels/docking.hpp"
#include "folium/ui/panels/panels.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

namespace panels = folium_ui::panels;
namespace docking = folium_ui::docking;

void BM_PagesTabThousandPages(benchmark::State& state) {
  loom_ui::gui::Harness h({330, 1000});
  folium_render::inspect::DocInfo info;
  info.pages.resize(1000);
  for (std::size_t i = 0; i < info.pages.size(); ++i) info.pages[i].label = std::to_string(i + 1);
  panels::PagesState pages;
  pages.page_count = 1000;
  panels::PanelsView view;
  std::size_t wanted = 0;
  view.need_thumbnail = [&](std::uint64_t, bool) { ++wanted; };
  std::optional<panels::NavAction> nav;
  double now = 0;
  auto frame = [&] {
    now += 0.016;
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now, [&](loom_ui::gui::Ui& ui) {
      panels::Column col(ui);
      panels::pages_body(col, panels::Tokens::get(ui.ctx()), info, pages, view, true, false, nav);
      benchmark::DoNotOptimize(col.y);
    });
  };
  frame();
  frame();
  for (auto _ : state) frame();
  benchmark::DoNotOptimize(wanted);
}
BENCHMARK(BM_PagesTabThousandPages)->Unit(benchmark::kMillisecond);

void BM_WorkspaceBookkeeping(benchmark::State& state) {
  auto app = folium_ui::FoliumApp::create();
  app->docking_right = folium_ui::RightPanel::Pages;
  docking::Workspace ws = docking::Workspace::defaults();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ws.validate());
    benchmark::DoNotOptimize(ws.set_visible(docking::Panel::Tools, app->docking_left_open));
    benchmark::DoNotOptimize(ws.set_visible(docking::Panel::Inspector, true));
    app->pending_reveals.push_back(2);
    docking::drain_reveals(ws, *app);
    docking::publish_visibility(*app, ws.layout);
  }
}
BENCHMARK(BM_WorkspaceBookkeeping)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
