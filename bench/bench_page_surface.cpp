// The page surface alone over a 1,000-page document: each frame scrolls by a wheel flick,
// paints the pages near the view, routes every painted page's tools and holds a text
// layer of 2,000 glyphs per page. With Redact the area drag and its text test run; with
// Select the text layer paints a selection and the find's matches on every page and
// follows the pointer. Reports the slowest frame's CPU time; the target is under 8 ms.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "bench_peers.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/app/page_steps.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/canvas/routing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using folium_bench::thread_seconds;
using namespace folium_ui::canvas;

std::shared_ptr<folium_render::text::PageText> text_layer() {
  auto text = std::make_shared<folium_render::text::PageText>();
  for (int i = 0; i < 2000; ++i) {
    folium_render::text::TextGlyph g;
    g.text = "x";
    const float x = 40 + static_cast<float>(i % 80) * 6.5f;
    const float y = 40 + static_cast<float>(i / 80) * 28.0f;
    g.rect = {x, y, x + 6, y + 10};
    text->push(g, static_cast<std::uint32_t>(i / 80), i % 8 == 0);
  }
  return text;
}

void BM_WheelThroughThePageSurface(benchmark::State& state) {
  loom_ui::gui::Harness h({1440, 920});
  std::vector<folium_render::inspect::PageInfo> pages(1000);
  for (auto& p : pages) p.visible_box = {0, 0, 612, 792};
  LayoutInput layout{&pages, 1.0f, PageLayout::Single, true, false, 0, 0, 1300, 900};
  const Placement placement = place_pages(layout);
  DocView view;
  view.doc = folium_engine::DocId(1);
  view.page_count = pages.size();
  const auto text = text_layer();
  for (std::uint64_t p = 0; p < pages.size(); ++p) view.render.text_layers[p] = text;
  SurfaceInput in;
  in.visible = {0, 0, 1300, 900};
  in.placement = &placement;
  in.pages = &pages;
  in.raster_scale = 4.0f / 3;
  in.scale_key = quantise(in.raster_scale);
  in.content_size = {placement.cw, placement.ch};
  in.route.pages = &pages;
  in.route.permissions = {true, true, true, true};
  // The families' page steps, wired as the application wires them.
  PageSteps steps;
  folium_ui::install_page_steps(steps);
  in.route.steps = &steps;
  const bool select = state.range(0) == 1;
  in.route.tool.kind = select ? QuickTool::Kind::Select : QuickTool::Kind::Redact;
  if (select) {
    Find find;
    find.query = find.last_query = "x";
    for (std::uint64_t p = 0; p < pages.size(); ++p)
      for (std::size_t m = 0; m < 2000; m += 97) find.matches.push_back({p, m, m + 12});
    find.current = 3;
    view.find = std::move(find);
    view.text_selection = std::pair{Selection::range(100, 1900), std::uint64_t{0}};
  }
  h.move({650, 450});
  double slowest = 0, now = 0;
  // One frame first, so that the fonts the surface asks for are built.
  for (int i = 0; i < 2; ++i) {
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now += 0.016, [&](loom_ui::gui::Ui& ui) { (void)page_surface(ui, in, view); });
  }
  std::size_t frames = 0;
  for (auto _ : state) {
    for (float scroll = 0; scroll + 900 < placement.ch; scroll += 400) {
      in.origin = {0, -scroll};
      // The selection moves along with the view, so a painted page always holds it.
      if (select) {
        std::uint64_t p = 0;
        while (p + 1 < pages.size() && placement.rects[p].y1 < scroll + 450) ++p;
        view.text_selection->second = p;
      }
      const double t0 = thread_seconds();
      folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
      h.frame(now += 0.016, [&](loom_ui::gui::Ui& ui) {
        in.now = now;
        benchmark::DoNotOptimize(page_surface(ui, in, view));
      });
      slowest = std::max(slowest, thread_seconds() - t0);
      ++frames;
    }
  }
  state.counters["slowest_frame_ms"] = slowest * 1e3;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_WheelThroughThePageSurface)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("select")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
