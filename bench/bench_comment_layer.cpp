// The comment layer's costs: the hit test under the pointer over 10,000 comments on one
// page (target: under 1 ms per pointer move), and a frame of the comment layer and its
// overlays with 1,000 comments and one selected (target: under 2 ms CPU).
#include <benchmark/benchmark.h>

#include <ctime>

#include "bench_peers.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/comments/layer.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using folium_bench::thread_seconds;
using folium_render::inspect::Annotation;
using folium_ui::canvas::Vec2;
namespace comments = folium_ui::comments;
namespace canvas = folium_ui::canvas;

// A letter page shown at 816 × 1056 with `count` small comments in rows, every fifth a
// highlight of two lines.
struct CommentPage {
  std::vector<folium_render::inspect::PageInfo> pages{1};
  std::vector<Annotation> annotations;
  comments::CommentPrefs prefs = comments::CommentPrefs::make_default();
  comments::PageCx cx;
  explicit CommentPage(int count) {
    pages[0].visible_box = {0, 0, 612, 792};
    pages[0].size = {612, 792};
    const int columns = 100;
    for (int i = 0; i < count; ++i) {
      const float x = 6 + static_cast<float>(i % columns) * 6;
      const float y = 780 - static_cast<float>(i / columns) * 7.5f;
      Annotation a;
      a.subtype = i % 5 == 0 ? "Highlight" : "Square";
      a.rect = {x, y - 5, x + 4, y};
      if (i % 5 == 0)
        a.quad_points = {{x, y, x + 4, y, x, y - 2, x + 4, y - 2},
                         {x, y - 3, x + 4, y - 3, x, y - 5, x + 4, y - 5}};
      a.index = static_cast<std::size_t>(i);
      annotations.push_back(std::move(a));
    }
    cx.xform = {{0, 0, 816, 1056}, {612, 792}, 0};
    cx.pages = &pages;
    cx.prefs = &prefs;
    cx.annotations = &annotations;
    cx.may_annotate = true;
  }
};

const Vec2 kPointer[] = {{9, 18}, {400, 500}, {700, 1040}, {815, 2}, {300, 1050}, {120, 80}};

void BM_CommentHitOverTenThousand(benchmark::State& state) {
  const CommentPage page(10000);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(page.cx.hit(kPointer[i++ % std::size(kPointer)]));
}
BENCHMARK(BM_CommentHitOverTenThousand)->Unit(benchmark::kMicrosecond);

// One toolkit frame running the layer and its overlays for the page, with the Select
// tool, a selected comment and the pointer moving; reports the slowest frame.
void BM_CommentLayerFrame(benchmark::State& state) {
  CommentPage page(1000);
  loom_ui::gui::Harness h({1200, 1100});
  canvas::DocView view;
  view.selected_comment = std::pair<std::uint64_t, std::uint64_t>{0, 7};
  comments::CommentView tools;
  canvas::RouteInput in;
  in.pages = &page.pages;
  in.annotations = &page.annotations;
  in.comment_prefs = &page.prefs;
  in.permissions.may_annotate = true;
  const loom_ui::gui::Response response;
  const canvas::PageTurn turn{0, page.cx.xform, &response, true};
  double now = 0, slowest = 0;
  std::size_t i = 0;
  const auto run = [&](loom_ui::gui::Ui& ui) {
    benchmark::DoNotOptimize(comments::comment_layer(ui, in, turn, page.cx, view, tools));
    comments::comment_overlays(ui, page.cx, view, tools, kPointer[i % std::size(kPointer)]);
  };
  for (int k = 0; k < 2; ++k) {
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now += 0.016, run);
  }
  for (auto _ : state) {
    h.move(kPointer[++i % std::size(kPointer)]);
    const double t0 = thread_seconds();
    h.frame(now += 0.016, run);
    slowest = std::max(slowest, thread_seconds() - t0);
  }
  state.counters["slowest_frame_ms"] = slowest * 1e3;
}
BENCHMARK(BM_CommentLayerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
