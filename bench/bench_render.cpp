// Pages per second: rendering a text-heavy and an image-heavy page at 72, 150 and 300 dpi,
// and extracting the text of every page of a 200-page text file. Each prints the outside
// judge's figure on the same pages beside ours: mutool draw without output for rendering
// (mutool_ms beside our cpu_ms; x_mutool: our time over its), pdftotext and mutool draw -F txt
// for the text (pdftotext_pages/s, mutool_pages/s, beside our cpu_pages/s). Both sides are
// processor time, each side's best of a few runs, the peers' net of their start-up. A counter
// is missing when its tool is not installed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_pages.hpp"
#include "bench_peers.hpp"
#include "folium/render/raster/renderer.hpp"
#include "keep_memory.hpp"
#include "folium/testing/buffers.hpp"

namespace {

using namespace folium_render::raster;

void render_at(benchmark::State& state, const std::string& pdf) {
  PageRenderer renderer(folium_testing::buffer_of(pdf), {});
  RenderRequest q;
  q.scale = static_cast<float>(state.range(0)) / 72.0F;
  std::vector<double> times;
  for (auto _ : state) {
    const double start = folium_bench::thread_seconds();
    RenderedPage out = renderer.render(q);
    benchmark::DoNotOptimize(out.pixels.bytes().data());
    if (out.error) state.SkipWithError(out.error->c_str());
    times.push_back(folium_bench::thread_seconds_since(start));
  }
  // Our best stretch beside the peer's best run: on a busy machine both sides then count
  // what the work costs when nothing else gets in its way.
  const double ours = folium_bench::best_run_seconds(times);
  state.counters["cpu_ms"] = ours * 1000.0;
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  const folium_bench::PeerFile file("page.pdf", pdf);
  // Enough pages that they, not the tool's start-up, make most of its time.
  constexpr int copies = 41;
  const auto mutool =
      folium_bench::mutool_draw_seconds(file.path(), static_cast<int>(state.range(0)),
                                        folium_bench::repeated_page(1, copies), copies);
  folium_bench::peer_beside(state, "mutool", mutool, ours);
}

void BM_RenderTextPage(benchmark::State& state) {
  static const std::string pdf = folium_bench::text_pages(1);
  render_at(state, pdf);
}
BENCHMARK(BM_RenderTextPage)->Arg(72)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_RenderImagePage(benchmark::State& state) {
  static const std::string pdf = folium_bench::image_pages(1);
  render_at(state, pdf);
}
BENCHMARK(BM_RenderImagePage)->Arg(72)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

constexpr int TEXT_PAGES = 200;

// Every page of the 200-page file in turn, one page per iteration.
void BM_ExtractTextPages(benchmark::State& state) {
  static const std::string pdf = folium_bench::text_pages(TEXT_PAGES);
  PageRenderer renderer(folium_testing::buffer_of(pdf), {});
  RenderRequest q;
  q.kind = RequestKind::Text;
  std::vector<double> times;
  for (auto _ : state) {
    const double start = folium_bench::thread_seconds();
    RenderedPage out = renderer.render(q);
    benchmark::DoNotOptimize(out.text);
    if (out.error) state.SkipWithError(out.error->c_str());
    q.page = (q.page + 1) % TEXT_PAGES;
    times.push_back(folium_bench::thread_seconds_since(start));
  }
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  const double ours = folium_bench::best_run_seconds(times);
  if (ours > 0) state.counters["cpu_pages/s"] = 1.0 / ours;

  // pdftotext on the whole file less on its first page alone: seconds per page without
  // process start-up; mutool's own timing of the same pages.
  const folium_bench::PeerFile all("all.pdf", pdf);
  const folium_bench::PeerFile one("one.pdf", folium_bench::text_pages(1));
  if (const auto s = folium_bench::net_seconds("pdftotext -q " + all.path() + " -",
                                               "pdftotext -q " + one.path() + " -");
      s && *s > 0)
    state.counters["pdftotext_pages/s"] = (TEXT_PAGES - 1) / *s;
  if (const auto s = folium_bench::mutool_draw_seconds(
          all.path(), 72, "1-" + std::to_string(TEXT_PAGES), TEXT_PAGES, "txt");
      s && *s > 0)
    state.counters["mutool_pages/s"] = 1.0 / *s;
}
BENCHMARK(BM_ExtractTextPages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
