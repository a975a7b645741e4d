// The hit test under the pointer on a page with 2,000 links and 2,000 comments: which
// link (the last under the pointer) or comment (the first) lies there, and the whole
// overlay step of a frame with its tip text and cursor. The pointer visits a link, a
// comment and, most often, a spot where nothing lies, so every rectangle is looked at.
// The target is under 0.3 ms per frame.
#include <benchmark/benchmark.h>

#include <ctime>

#include "bench_peers.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/tips.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using folium_bench::thread_seconds;
using namespace folium_ui::canvas;
using namespace folium_render::inspect;

// A letter page shown at 816 × 1056: 2,000 small links and 2,000 small comments in a grid
// in its upper part, each 10 × 6 points, none near the page's foot.
struct Page {
  std::vector<folium_render::inspect::PageInfo> pages;
  std::vector<Link> links;
  std::vector<Annotation> annotations;
  PageXform xform{{0, 0, 816, 1056}, {612, 792}, 0};
  Page() {
    pages.resize(1);
    pages[0].visible_box = {0, 0, 612, 792};
    for (int i = 0; i < 4000; ++i) {
      const float x = 20 + static_cast<float>(i % 40) * 14;
      const float y = 770 - static_cast<float>(i / 40) * 6.5f;
      const folium_render::inspect::Rect r{x, y - 5, x + 10, y};
      if (i % 2 == 0) {
        links.push_back(
            Link{LinkTarget{LinkTarget::Page{0, {}}}, 0, static_cast<std::size_t>(i), r});
      } else {
        Annotation a;
        a.subtype = "Text";
        a.author = "Reviewer";
        a.contents = "A note on this line of the page.";
        a.rect = r;
        a.index = static_cast<std::size_t>(i);
        annotations.push_back(std::move(a));
      }
    }
  }
};

// Screen points: over the first link, over the first comment, then eight empty spots.
const Vec2 kPointer[] = {{35, 32},   {52, 32},    {400, 1000}, {700, 1040}, {10, 1020},
                         {810, 990}, {300, 1050}, {200, 1010}, {600, 1000}, {100, 1030}};

void BM_LinkAndCommentHitTest(benchmark::State& state) {
  const Page page;
  std::size_t i = 0;
  for (auto _ : state) {
    const Vec2 p = kPointer[i++ % std::size(kPointer)];
    benchmark::DoNotOptimize(hits_at(page.links, &page.annotations, page.pages, 0, page.xform, p));
  }
}
BENCHMARK(BM_LinkAndCommentHitTest)->Unit(benchmark::kMicrosecond);

// A whole frame of the toolkit with the page's overlay step: the cost per frame includes
// the frame itself. Reports the slowest frame's CPU time.
void BM_PageTipsFrame(benchmark::State& state) {
  const Page page;
  loom_ui::gui::Harness h({1200, 1100});
  DocView view;
  RouteInput in;
  in.pages = &page.pages;
  in.links = &page.links;
  in.annotations = &page.annotations;
  loom_ui::gui::Response response;
  response.hovered = true;
  const PageTurn turn{0, page.xform, &response, true};
  double now = 0, slowest = 0;
  std::size_t i = 0;
  HoverTip tip;
  std::optional<LinkTarget> follow;
  for (int k = 0; k < 2; ++k) {
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(now += 0.016,
            [&](loom_ui::gui::Ui& ui) { page_tips(ui, in, turn, view, UseFlags{}, tip, follow); });
  }
  for (auto _ : state) {
    h.move(kPointer[i++ % std::size(kPointer)]);
    const double t0 = thread_seconds();
    h.frame(now += 0.016, [&](loom_ui::gui::Ui& ui) {
      tip = {};
      page_tips(ui, in, turn, view, UseFlags{}, tip, follow);
      benchmark::DoNotOptimize(tip);
    });
    slowest = std::max(slowest, thread_seconds() - t0);
  }
  state.counters["slowest_frame_ms"] = slowest * 1e3;
}
BENCHMARK(BM_PageTipsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
