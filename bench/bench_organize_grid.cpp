// The page grid of organise mode: the CPU time of one grid frame (cards laid out,
// pictures chosen, grid-image requests filtered) for 1,000 and 100,000 pages, which must
// be the same since only the visible rows are laid out; and, scrolling through 5,000
// pages at the largest card scale, the most grid images wanted at once against the
// visible cards plus one row.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/pages/organize.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using folium_ui::canvas::organize_area;

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Grid {
  loom_ui::gui::Harness h{{1440, 920}};
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  double now = 0;
  explicit Grid(int pages) {
    opener_of(*app).open_bytes_with_focus("grid.pdf", std::nullopt,
                                       folium_testing::blank_pdf_bytes(pages), true);
    app->tabs.at(0)->view.organize_grid = true;
  }
  // One frame of the grid alone; its CPU seconds.
  double frame() {
    double spent = 0;
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now += 0.016, [&](loom_ui::gui::Ui& ui) {
      auto& view = app->tabs.at(0)->view;
      view.render.requests.clear();
      view.render.thumbs_wanted.clear();
      const auto* doc = app->session.get(view.doc);
      const double t0 = cpu_seconds();
      auto& pages = folium_ui::pages_of(*app).tabs()[view.doc];
      organize_area(doc, view, pages.grid, pages.range, doc->info, true, true, ui, ui.rect());
      spent = cpu_seconds() - t0;
    });
    return spent;
  }
};

void BM_GridFrame(benchmark::State& state) {
  Grid g(static_cast<int>(state.range(0)));
  g.frame();
  double total = 0;
  for (auto _ : state) total += g.frame();
  state.counters["cpu_ms_per_frame"] = total / static_cast<double>(state.iterations()) * 1e3;
}
BENCHMARK(BM_GridFrame)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ScrollingAtTheLargestScale(benchmark::State& state) {
  for (auto _ : state) {
    Grid g(5000);
    auto& view = g.app->tabs.at(0)->view;
    folium_ui::pages_of(*g.app).tabs()[view.doc].grid.grid_zoom = 3.0f;
    g.frame();
    std::size_t most = 0;
    for (int step = 0; step < 400; ++step) {
      folium_ui::pages_of(*g.app).tabs()[view.doc].grid.grid_scroll += 250;
      g.frame();
      std::size_t wanted = 0;
      for (const auto& r : view.render.requests)
        if (r.generation & folium_ui::canvas::kGridKey) ++wanted;
      most = std::max(most, wanted);
    }
    const auto cell = folium_ui::canvas::card_cell(3.0f);
    const double columns = std::max(1.0, std::floor((view.drawn.viewport.width() - 40.0) / cell.x));
    const double rows = std::ceil(view.drawn.viewport.height() / cell.y) + 1;
    state.counters["grid_images_most"] = static_cast<double>(most);
    state.counters["visible_cards_plus_row"] = columns * (rows + 1);
  }
}
BENCHMARK(BM_ScrollingAtTheLargestScale)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
