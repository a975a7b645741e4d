// Pages per second: rendering a text-heavy and an image-heavy page at 72, 150 and 300 dpi,
// and extracting the text of every page of a 200-page text file. Each prints the outside
// judge's figure on the same pages beside ours: mutool draw without output for rendering
// (mutool_ms beside our cpu_ms; x_mutool: our time over its), pdftotext and mutool draw -F txt
// for the text (pdftotext_pages/s, mutool_pages/s, beside our cpu_pages/s). Both sides are
// processor time, each side's best of a few runs, the peers' net of their start-up. A counter
// is missing when its tool is not installed. And the memory a closed Japanese document leaves.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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

// Resident memory (MiB) before a Japanese page whose font is not embedded is first drawn
// (start), after its document was opened, drawn and closed once (before), and at most while
// it is open and after it closes again, each iteration opening and closing it anew. The
// machine's CJK collection the page is drawn with (some 19 MiB) goes with the document, so
// closed_grown_MiB, what the process keeps after the close beyond start, is the font
// configuration alone (about a MiB), not the collection; each opening reads the file again.
long status_kib(const char* key) {
  std::ifstream in("/proc/self/status");
  const std::string prefix = std::string(key) + ":";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return 0;
}

std::string japanese_page() {
  const std::string content = "BT /F1 36 Tf 50 100 Td <93FA967B8CEA836583588367> Tj ET";
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 200] /Contents 4 0 R "
       "/Resources << /Font << /F1 5 0 R >> >> >>",
       folium_testing::stream_object(content),
       "<< /Type /Font /Subtype /Type0 /BaseFont /MS-Gothic /Encoding /90ms-RKSJ-H "
       "/DescendantFonts [6 0 R] >>",
       "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /MS-Gothic /CIDSystemInfo << /Registry "
       "(Adobe) /Ordering (Japan1) /Supplement 2 >> /FontDescriptor 7 0 R /DW 1000 >>",
       "<< /Type /FontDescriptor /FontName /MS-Gothic /Flags 4 /FontBBox [0 -141 1000 859] "
       "/ItalicAngle 0 /Ascent 859 /Descent -141 /CapHeight 700 /StemV 80 >>"});
}

void BM_JapaneseDocumentClosed(benchmark::State& state) {
  static const std::string pdf = japanese_page();
  const auto draw = [] {
    PageRenderer renderer(folium_testing::buffer_of(pdf), {});
    RenderRequest q;
    RenderedPage out = renderer.render(q);
    benchmark::DoNotOptimize(out.pixels.bytes().data());
    return std::pair{std::move(out.error), status_kib("VmRSS")};
  };
  // The harness calls this more than once: the first call's figure is the start.
  static const long start = status_kib("VmRSS");
  // The machine's font configuration is read once for the run, whatever the fonts' lifetime.
  (void)draw();
  const long before = status_kib("VmRSS");
  long open = 0;
  long closed = 0;
  for (auto _ : state) {
    auto [error, rss] = draw();
    if (error) state.SkipWithError(error->c_str());
    open = std::max(open, rss);
    closed = std::max(closed, status_kib("VmRSS"));
  }
  state.counters["start_MiB"] = start / 1024.0;
  state.counters["before_MiB"] = before / 1024.0;
  state.counters["open_MiB"] = open / 1024.0;
  state.counters["closed_MiB"] = closed / 1024.0;
  state.counters["closed_grown_MiB"] = (closed - start) / 1024.0;
}
BENCHMARK(BM_JapaneseDocumentClosed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
