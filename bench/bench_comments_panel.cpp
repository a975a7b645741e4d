// The Comments tab over 10,000 comments: a frame after the first, with the list kept
// (target: under 2 ms CPU), the first frame, which builds it (target: under 60 ms), and
// the rebuild after one more character is typed into the search (target: under 30 ms).
#include <benchmark/benchmark.h>

#include <ctime>

#include "bench_peers.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/comments/panel.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using folium_bench::thread_seconds;
using folium_render::inspect::Annotation;
namespace cp = folium_ui::comments_panel;
namespace canvas = folium_ui::canvas;

// 10,000 comments over 100 pages by five authors, every tenth with two replies (one a
// review state), in three colours.
folium_render::inspect::DocInfo ten_thousand() {
  folium_render::inspect::DocInfo info;
  info.pages.resize(100);
  for (std::size_t p = 0; p < info.pages.size(); ++p) {
    info.pages[p].label = std::to_string(p + 1);
    info.pages[p].visible_box = {0, 0, 612, 792};
  }
  const char* authors[] = {"Ana Souza", "Bo Lindqvist", "Carol", "Dmitri", "\xC3\x89milie"};
  const cp::Colour3 colours[] = {{1, 0.82f, 0}, {0.89f, 0.13f, 0.13f}, {0, 0.47f, 0.84f}};
  for (std::size_t i = 0; i < 10000; ++i) {
    Annotation a;
    a.subtype = i % 3 == 0 ? "Text" : i % 3 == 1 ? "Square" : "Ink";
    a.page = i / 100;
    a.index = i % 100;
    a.author = authors[i % 5];
    a.contents = "Comment number " + std::to_string(i) + " about the totals on this page";
    a.modified = "2024-05-" + std::to_string(10 + i % 20) + " 09:00";
    a.name = "c" + std::to_string(i);
    a.color = colours[i % 3];
    a.rect = {100, 100, 200, 200};
    info.annotations.push_back(a);
    if (i % 10 == 0) {
      Annotation r = a;
      r.in_reply_to = a.name;
      r.name = "r" + std::to_string(i);
      r.contents = "A reply";
      r.index = 100 + i % 100;
      info.annotations.push_back(r);
      r.state = "Accepted";
      r.name = "s" + std::to_string(i);
      info.annotations.push_back(r);
    }
  }
  return info;
}

struct Tab {
  folium_render::inspect::DocInfo info = ten_thousand();
  loom_ui::gui::Harness h{{380, 1000}};
  canvas::DocView view;
  folium_ui::comments::CommentView tools;
  folium_ui::comments::CommentPrefs prefs = folium_ui::comments::CommentPrefs::make_default();
  double now = 0;
  void frame() {
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now += 0.016, [&](loom_ui::gui::Ui& ui) {
      float right = 370;
      benchmark::DoNotOptimize(
          cp::header_controls(ui, right, 20, info.annotations, 1, view, tools, false));
      loom_ui::gui::Ui body = ui.child("body", {10, 50, 370, 1000});
      float y = 50;
      benchmark::DoNotOptimize(cp::show(body, y, folium_ui::theme::Tokens::get(ui.ctx()), info,
                                        1, view, tools, prefs, true));
    });
  }
};

void BM_CommentsTabFrameKept(benchmark::State& state) {
  Tab tab;
  folium_bench::slowest_kept_frame(state, [&] { tab.frame(); });
}
BENCHMARK(BM_CommentsTabFrameKept)->Unit(benchmark::kMicrosecond);

// A fresh tab's first frame: the list derived from the summary and drawn.
void BM_CommentsTabFirstFrame(benchmark::State& state) {
  double slowest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto tab = std::make_unique<Tab>();
    folium_ui::theme::prepare_fonts(tab->h.ctx(), 1.0f);
    tab->h.frame(0.001, [](loom_ui::gui::Ui&) {});
    state.ResumeTiming();
    const double t0 = thread_seconds();
    tab->frame();
    slowest = std::max(slowest, thread_seconds() - t0);
    state.PauseTiming();
    tab.reset();
    state.ResumeTiming();
  }
  state.counters["slowest_frame_ms"] = slowest * 1e3;
}
BENCHMARK(BM_CommentsTabFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// One more character in the search: the listing rebuilt from the kept derived values.
void BM_CommentsSearchKeystroke(benchmark::State& state) {
  const auto info = ten_thousand();
  cp::ListCache cache;
  cp::Query q;
  (void)cache.listing(1, 1, info.annotations, info.pages.size(), q);
  const std::string typed = "totals on this";
  std::size_t n = 0;
  double slowest = 0;
  for (auto _ : state) {
    q.query = typed.substr(0, 1 + n++ % typed.size());
    const double t0 = thread_seconds();
    benchmark::DoNotOptimize(cache.listing(1, 1, info.annotations, info.pages.size(), q));
    slowest = std::max(slowest, thread_seconds() - t0);
  }
  state.counters["slowest_rebuild_ms"] = slowest * 1e3;
}
BENCHMARK(BM_CommentsSearchKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
