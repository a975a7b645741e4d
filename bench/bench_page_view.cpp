// The page view's costs: a 1,000-page document from opening to its first page painted
// (beside `mutool draw` of page 1 as a whole process), wheel-scrolling that document from
// the first page to the last (the slowest frame reported), Page Down press by press (the
// median and 90th percentile until every page on screen shows its picture, and the presses
// drawn in two steps), and a burst of 40 finished
// renders spread over frames within the upload limits (the most one frame applied).
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <algorithm>
#include <vector>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench_peers.hpp"
#include "bench_pages.hpp"
#include "folium/testing/render_results.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/render.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using folium_bench::thread_seconds;
namespace fs = std::filesystem;

const fs::path& thousand_pages() {
  static const fs::path path = [] {
    fs::path p = fs::temp_directory_path() / "quire-bench-page-view-1000.pdf";
    std::ofstream(p, std::ios::binary) << folium_bench::text_pages(1000);
    return p;
  }();
  return path;
}

struct Window {
  loom_ui::gui::Harness h{{1440, 920}};
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  double now = 0;
  void frame() {
    app->prepare_frame(h.ctx(), 1.0f);
    h.frame(now += 0.016, [&](loom_ui::gui::Ui& ui) {
      app->logic(ui.ctx());
      app->ui(ui.ctx());
    });
  }
};

void BM_FirstPageOnScreen(benchmark::State& state) {
  const fs::path& file = thousand_pages();
  double first_frame = 0, opened = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Window w;
    w.frame();
    const auto t1 = Clock::now();
    opener_of(*w.app).open_path(file.string());
    const auto t2 = Clock::now();
    while (w.app->tabs.empty() || !w.app->tabs[0]->view.render.textures.contains(0)) {
      w.frame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    first_frame += std::chrono::duration<double>(t1 - t0).count();
    opened += std::chrono::duration<double>(t2 - t1).count();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["first_frame_ms"] = first_frame / n * 1e3;
  state.counters["open_ms"] = opened / n * 1e3;
}
BENCHMARK(BM_FirstPageOnScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The outside renderer drawing page 1 of the same file, as a whole process.
void BM_MutoolDrawFirstPage(benchmark::State& state) {
  const std::string command =
      "mutool draw -q -r 96 -o /dev/null '" + thousand_pages().string() + "' 1 >/dev/null 2>&1";
  for (auto _ : state) {
    const int rc = std::system(command.c_str());
    if (rc != 0) {
      state.SkipWithError("mutool draw failed");
      break;
    }
  }
}
BENCHMARK(BM_MutoolDrawFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WheelToTheLastPage(benchmark::State& state) {
  Window w;
  w.frame();
  opener_of(*w.app).open_path(thousand_pages().string());
  w.frame();
  w.frame();
  w.h.move({720, 460});
  double slowest = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    auto& view = w.app->tabs[0]->view;
    view.scrolling.scroll = {0, 0};
    while (view.page + 1 < view.page_count) {
      // Twenty wheel lines a frame, as a fast flick of the wheel.
      w.h.ctx().input().push({loom_ui::gui::InputEvent::Kind::Wheel, {}, 0, false, {0, -20}});
      const double t0 = thread_seconds();
      w.frame();
      slowest = std::max(slowest, thread_seconds() - t0);
      ++frames;
    }
  }
  state.counters["slowest_frame_ms"] = slowest * 1e3;
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_WheelToTheLastPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// Page Down, one press at a time, near the start of the document: the wall time from the
// press to the first frame with every page on screen drawn from its own picture (median and
// 90th percentile), and the presses drawn in two steps (a frame with a page on screen still
// without its picture). The window waits between presses as a reader does, 0.25 s.
void BM_PageDownPresses(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> latencies;
  std::size_t stepped = 0, presses = 0;
  for (auto _ : state) {
    Window w;
    w.frame();
    opener_of(*w.app).open_path(thousand_pages().string());
    while (w.app->tabs.empty() || !w.app->tabs[0]->view.render.textures.contains(0)) w.frame();
    const auto& view = w.app->tabs[0]->view;
    const auto all_drawn = [&] {
      return std::ranges::all_of(view.drawn.page_rects, [&](const auto& e) {
        return view.render.textures.contains(e.first);
      });
    };
    const auto wait = [&](double seconds) {
      const auto until = Clock::now() + std::chrono::duration<double>(seconds);
      while (Clock::now() < until) {
        w.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    };
    wait(0.5);
    for (int press = 0; press < 30; ++press) {
      const auto scroll = view.scrolling.scroll.y;
      w.h.key(loom_ui::gui::Key::PageDown);
      const auto t0 = Clock::now();
      bool blank = false;
      const auto give_up = t0 + std::chrono::seconds(5);
      do {
        w.frame();
        blank = blank || !all_drawn();
      } while ((view.scrolling.scroll.y == scroll || !all_drawn()) && Clock::now() < give_up);
      if (view.scrolling.scroll.y == scroll) return state.SkipWithError("Page Down did not scroll");
      latencies.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
      stepped += blank ? 1 : 0;
      ++presses;
      wait(0.25);
    }
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["median_ms"] = latencies[latencies.size() / 2] * 1e3;
  state.counters["p90_ms"] = latencies[latencies.size() * 9 / 10] * 1e3;
  state.counters["drawn_in_two_steps"] = static_cast<double>(stepped);
  state.counters["presses"] = static_cast<double>(presses);
}
BENCHMARK(BM_PageDownPresses)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_BurstOf40Results(benchmark::State& state) {
  loom_ui::gui::Harness h({1440, 920});
  std::size_t most_results = 0;
  std::uint64_t most_bytes = 0;
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    folium_ui::canvas::DocView view;
    view.doc = folium_engine::DocId(1);
    view.page_count = 40;
    folium_testing::QueuedRenderPort port;
    for (std::size_t p = 0; p < 40; ++p) {
      folium_render::raster::RenderRequest r;
      r.page = p;
      r.scale = 1.3333334f;
      r.generation = folium_ui::canvas::quantise(r.scale);
      view.render.queue.push_back(r);
      view.render.visible.insert(p);
      port.results.push_back(folium_testing::blank_page_image(r, 816, 1056));
    }
    state.ResumeTiming();
    while (!port.results.empty()) {
      const std::size_t before = view.render.textures.size();
      std::chrono::duration<double> spent{};
      h.frame(0, [&](loom_ui::gui::Ui& ui) {
        const auto t0 = std::chrono::steady_clock::now();
        folium_ui::canvas::receive(view, ui.ctx(), port, 16384);
        spent = std::chrono::steady_clock::now() - t0;
      });
      longest = std::max(longest, spent.count());
      const std::size_t applied = view.render.textures.size() - before;
      most_results = std::max(most_results, applied);
      most_bytes = std::max<std::uint64_t>(most_bytes, applied * 816ull * 1056 * 4);
    }
  }
  state.counters["most_results_per_frame"] = static_cast<double>(most_results);
  state.counters["most_bytes_per_frame"] = static_cast<double>(most_bytes);
  state.counters["longest_upload_ms"] = longest * 1e3;
}
BENCHMARK(BM_BurstOf40Results)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
