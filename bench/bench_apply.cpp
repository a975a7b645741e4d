// Applying an edit and seeing its first page: from `Session::apply` to the first page image
// of the document's render pool, beside rendering that page alone, on a generated file of
// many pages; and the memory a history of small edits keeps (stores share bytes and
// loaded objects).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>
#include <vector>

#include "folium/edit/added.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "bench_clock.hpp"

namespace {

using namespace folium_engine;

// `pages` pages, each with its own content stream of about `content_bytes` bytes; the first
// page has a note, whose text the comment edits change.
std::string big_pdf(int pages, std::size_t content_bytes) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  std::string content = "BT /F1 10 Tf 72 720 Td (page) Tj ET\n";
  while (content.size() < content_bytes) content += "0.5 g 10 10 20 20 re f\n";
  const int note = 3 + 2 * pages;
  for (int i = 0; i < pages; ++i) {
    const int page_num = 3 + 2 * i;
    kids += std::to_string(page_num) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(page_num + 1) + " 0 R" +
                      (i == 0 ? " /Annots [" + std::to_string(note) + " 0 R]" : std::string()) +
                      " >>");
    objects.push_back(folium_testing::stream_object(content));
  }
  objects.push_back("<< /Type /Annot /Subtype /Text /Rect [50 50 70 70] /Contents (note) /P 3 0 R >>");
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return folium_testing::write_pdf(objects, 1);
}

const std::string& bench_file() {
  static const std::string pdf = big_pdf(2000, 100000);
  return pdf;
}

// A session whose edits run against the real libraries.
Session editing_session(DocId& id, const std::string& pdf) {
  Session s;
  id = *s.open("bench.pdf", std::nullopt, folium_testing::buffer_of(pdf), std::nullopt);
  return s;
}

void first_page(folium_render::raster::RenderPool& pool) {
  pool.set_queue({folium_render::raster::RenderRequest{0}});
  while (!pool.try_recv()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// The median and the 95th percentile of `samples` (milliseconds) as counters.
void report_percentiles(benchmark::State& state, std::vector<double> samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double q) {
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))];
  };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p95_ms"] = at(0.95);
}

Edit edit_of(int kind, int n) {
  if (kind == 0) return Edit::SetInfo{"Title", "Title " + std::to_string(n)};
  if (kind == 1) return Edit::SetContents{0, 0, "note " + std::to_string(n)};
  return Edit::RotatePages{{0}, 90};
}

// Arguments: the edit (0 SetInfo, 1 SetContents, 2 RotatePages) and the edits made before.
void BM_ApplyToFirstPage(benchmark::State& state) {
  DocId id;
  Session s = editing_session(id, bench_file());
  const int kind = static_cast<int>(state.range(0));
  for (int i = 0; i < state.range(1); ++i) (void)s.apply(id, edit_of(kind, i));
  int n = 0;
  std::vector<double> samples;
  std::vector<double> applying;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto applied = s.apply(id, edit_of(kind, ++n));
    if (!applied) state.SkipWithError(applied.error().message().c_str());
    applying.push_back(folium_bench::ms_since(start));
    first_page(s.get_mut(id)->pool);
    samples.push_back(folium_bench::ms_since(start));
    state.PauseTiming();
    (void)s.undo(id);
    state.ResumeTiming();
  }
  report_percentiles(state, std::move(samples));
  std::sort(applying.begin(), applying.end());
  if (!applying.empty()) state.counters["apply_p50_ms"] = applying[applying.size() / 2];
}
BENCHMARK(BM_ApplyToFirstPage)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 49})
    ->Args({1, 49})
    ->Args({2, 49})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The page alone, on a fresh pool over the same bytes.
void BM_RenderFirstPageAlone(benchmark::State& state) {
  DocId id;
  Session s = editing_session(id, bench_file());
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto pool = folium_engine::detail::SessionSteps::working_pool(s, *s.get(id));
    first_page(pool);
    samples.push_back(folium_bench::ms_since(start));
  }
  report_percentiles(state, std::move(samples));
}
BENCHMARK(BM_RenderFirstPageAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t rss_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Letters drawn at random, in lines of a hundred: a text box whose stream stays about as
// large as its text once compressed.
std::string random_text(std::size_t size) {
  std::string text;
  text.reserve(size);
  std::uint32_t state = 1;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    text += i % 100 == 99 ? '\n' : static_cast<char>('a' + (state >> 24) % 26);
  }
  return text;
}

// RSS growth over 100 small edits (argument 0) or 100 rewrites of a text box whose stream
// holds about 5 MB (1).
void BM_HistoryMemory(benchmark::State& state) {
  for (auto _ : state) {
    DocId id;
    Session s = editing_session(id, bench_file());
    folium_edit::added::TextContent box;
    box.rect = {10, 10, 600, 780};
    box.font_size = 1;
    box.text = random_text(7u << 20);
    if (state.range(0) == 1) (void)s.apply(id, Edit::AddText{1, box});
    const Edit rewrite = Edit::UpdateContent{{1, 0}, folium_edit::added::Content{box}};
    const std::size_t before = rss_bytes();
    for (int i = 0; i < 100; ++i)
      (void)s.apply(id, state.range(0) == 0 ? edit_of(0, i) : rewrite.clone());
    state.counters["rss_growth_MB"] = static_cast<double>(rss_bytes() - before) / 1e6;
    state.counters["file_MB"] = static_cast<double>(bench_file().size()) / 1e6;
  }
}
BENCHMARK(BM_HistoryMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
