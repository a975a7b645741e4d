// One frame of preparing a form on a page holding 2,000 widgets: the page's pointer
// handling (the hit test of every widget and the handles of the primary), the boxes and
// name chips painted over the page, and the Fields tab listing the 2,000 fields. Reports
// the slowest frame's CPU time; the target is under 4 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench_peers.hpp"
#include "folium/engine/edit.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/app/page_steps.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/forms/fields_tab.hpp"
#include "folium/ui/panels/panels.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using folium_bench::thread_seconds;
using namespace folium_ui::canvas;

void BM_PrepareFrame(benchmark::State& state) {
  loom_ui::gui::Harness h({1440, 920});
  std::vector<folium_render::inspect::PageInfo> pages(1);
  pages[0].size = {612, 792};
  pages[0].visible_box = {0, 0, 612, 792};
  LayoutInput layout{&pages, 1.0f, PageLayout::Single, true, false, 0, 0, 1000, 900};
  const Placement placement = place_pages(layout);
  // 2,000 small fields in a 40 by 50 grid over the page.
  std::vector<folium_forms::Field> fields;
  folium_render::inspect::DocInfo info;
  info.pages = pages;
  for (int i = 0; i < 2000; ++i) {
    folium_forms::Field f;
    f.name = "form.row" + std::to_string(i / 40) + ".cell" + std::to_string(i % 40);
    folium_forms::Widget w;
    w.page = 0;
    const double x = 10 + (i % 40) * 15.0, y = 10 + (i / 40) * 15.0;
    w.rect = {x, y, x + 12, y + 10};
    w.tab = static_cast<std::size_t>(2000 - i);
    f.widgets.push_back(w);
    folium_render::inspect::Field listed;
    listed.name = f.name;
    listed.page = 0;
    listed.rect = std::array<float, 4>{static_cast<float>(x), static_cast<float>(y),
                                       static_cast<float>(x + 12), static_cast<float>(y + 10)};
    listed.value = "value " + std::to_string(i);
    info.fields.push_back(std::move(listed));
    fields.push_back(std::move(f));
  }
  DocView view;
  view.doc = folium_engine::DocId(1);
  view.page_count = 1;
  // The tab's record of preparing the form, which the forms family keeps.
  folium_ui::prepare::PrepareView preparing;
  preparing.primary = folium_ui::prepare::WidgetKey{fields[1000].name, 0};
  SurfaceInput in;
  in.visible = {0, 0, 1000, 900};
  in.placement = &placement;
  in.pages = &pages;
  in.raster_scale = 1;
  in.scale_key = quantise(in.raster_scale);
  in.content_size = {placement.cw, placement.ch};
  in.route.pages = &pages;
  in.route.permissions = {true, true, true, true};
  in.route.preparing = true;
  in.route.fields = &fields;
  in.route.prepare_tools = &preparing;
  // The families' page steps, wired as the application wires them.
  PageSteps steps;
  folium_ui::install_page_steps(steps);
  in.route.steps = &steps;
  std::optional<folium_ui::panels::NavAction> nav;
  std::optional<folium_engine::Edit> edit;
  const auto frame = [&](double now) {
    h.frame(now, [&](loom_ui::gui::Ui& ui) {
      benchmark::DoNotOptimize(page_surface(ui, in, view));
      folium_ui::panels::Column col(ui.child("fields", {1000, 0, 1440, 920}));
      benchmark::DoNotOptimize(
          folium_ui::panels::fields(col, folium_ui::theme::Tokens::get(ui.ctx()), info, fields, 1,
                                    true, preparing, nav, edit));
    });
  };
  h.move({300, 300});
  double slowest = 0, now = 0;
  for (int i = 0; i < 2; ++i) {
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    frame(now += 0.016);
  }
  std::size_t frames = 0;
  for (auto _ : state) {
    for (int i = 0; i < 60; ++i) {
      h.move({static_cast<float>(100 + i * 7), static_cast<float>(200 + i * 5)});
      const double t0 = thread_seconds();
      folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
      frame(now += 0.016);
      slowest = std::max(slowest, thread_seconds() - t0);
      ++frames;
    }
  }
  state.counters["slowest_frame_ms"] = slowest * 1e3;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_PrepareFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
