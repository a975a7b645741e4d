// Page organisation on large trees: counting the pages of a 100,000-page flat tree and of
// a 5,000-page tree nested 12 levels deep, each file opened and counted, with qpdf's
// `--show-npages` for the same work beside it (qpdf_ms, and x_qpdf: ours over qpdf's; the
// target is at most 1); and moving the last 5,000 pages of a 10,000-page document to the
// front (target: under 100 ms); importing all pages of a 2,000-page file with shared fonts
// into a one-page file and writing it, beside `qpdf one.pdf --pages one.pdf big.pdf --`
// (x_qpdf, target at most 1.5); and merging the twins among 20,000 objects holding 2,000
// twin font sets (target: under 300 ms, and at most twice the document's memory in use at
// the peak: x_doc_memory).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <string>
#include <vector>

#include "bench_pages.hpp"
#include "bench_peers.hpp"
#include "memory_in_use.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/organize/dedupe.hpp"
#include "folium/organize/import.hpp"
#include "folium/organize/pages.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "keep_memory.hpp"

namespace {

using folium_cos::document::Document;

// Pages [first, first + count) under a node `depth` levels above them, halving the range
// at each level; gives the node's object number.
std::size_t nest(std::vector<std::string>& objects, std::size_t first, std::size_t count, int depth,
                 std::size_t parent) {
  objects.emplace_back();
  const std::size_t me = objects.size();
  std::string kids;
  if (depth == 0) {
    for (std::size_t i = 0; i < count; ++i) {
      objects.push_back("<< /Type /Page /Parent " + std::to_string(me) +
                        " 0 R /MediaBox [0 0 612 792] >>");
      kids += std::to_string(objects.size()) + " 0 R ";
    }
  } else {
    const std::size_t half = count / 2;
    kids += std::to_string(nest(objects, first, half, depth - 1, me)) + " 0 R ";
    kids += std::to_string(nest(objects, first + half, count - half, depth - 1, me)) + " 0 R ";
  }
  objects[me - 1] = "<< /Type /Pages " +
                    (parent ? "/Parent " + std::to_string(parent) + " 0 R " : std::string()) +
                    "/Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
  return me;
}

std::string nested_file(std::size_t pages, int depth) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  nest(objects, 0, pages, depth, 0);
  return folium_testing::write_pdf(objects);
}

Document open_file(const std::string& file) {
  auto doc = Document::open(folium_testing::buffer_of(file));
  return std::move(*doc);
}

void count_beside_qpdf(benchmark::State& state, const std::string& file, std::size_t pages,
                       const std::string& one_page) {
  auto buffer = folium_testing::buffer_of(file);
  const double start = folium_bench::thread_seconds();
  for (auto _ : state) {
    auto doc = Document::open(buffer);
    if (!doc) {
      state.SkipWithError(doc.error().message().c_str());
      return;
    }
    const auto n = folium_organize::page_count(*doc);
    if (!n || *n != pages) {
      state.SkipWithError("wrong page count");
      return;
    }
    benchmark::DoNotOptimize(*n);
  }
  const double ours = folium_bench::seconds_per_iteration(state, start);
  folium_bench::qpdf_pages_beside(state, file, one_page, ours);
}

void BM_PageCount100000Flat(benchmark::State& state) {
  static const std::string file = folium_testing::blank_pdf(100000);
  count_beside_qpdf(state, file, 100000, folium_testing::blank_pdf(1));
}
BENCHMARK(BM_PageCount100000Flat)->Unit(benchmark::kMillisecond);

void BM_PageCount5000Nested12Deep(benchmark::State& state) {
  static const std::string file = nested_file(5000, 12);
  count_beside_qpdf(state, file, 5000, nested_file(1, 12));
}
BENCHMARK(BM_PageCount5000Nested12Deep)->Unit(benchmark::kMillisecond);

// The document's objects are loaded once; each run moves the pages in a fresh copy.
void BM_MoveLast5000Of10000ToFront(benchmark::State& state) {
  static const Document opened = [] {
    Document doc = open_file(folium_testing::blank_pdf(10000));
    (void)folium_organize::page_count(doc);
    return doc;
  }();
  std::vector<std::size_t> last;
  for (std::size_t i = 5000; i < 10000; ++i) last.push_back(i);
  for (auto _ : state) {
    state.PauseTiming();
    Document doc = opened.clone();
    state.ResumeTiming();
    if (!folium_organize::move_pages(doc, last, 0)) {
      state.SkipWithError("the move failed");
      return;
    }
    benchmark::DoNotOptimize(doc.slots.size());
  }
}
BENCHMARK(BM_MoveLast5000Of10000ToFront)->Unit(benchmark::kMillisecond);


// `pages` pages, each with a content stream of its own and one font set (font, descriptor,
// font file) that every page shares.
std::string shared_font_file(std::size_t pages) {
  return folium_bench::shared_font_pages(pages, "Shared", [](std::size_t i) {
    return "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(i + 1) + ") Tj ET";
  });
}

void BM_Import2000PagesWithSharedFontsAndWrite(benchmark::State& state) {
  static const std::string big = shared_font_file(2000);
  static const std::string one = shared_font_file(1);
  const auto big_buffer = folium_testing::buffer_of(big);
  const auto one_buffer = folium_testing::buffer_of(one);
  std::vector<std::size_t> all(2000);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  const double start = folium_bench::thread_seconds();
  for (auto _ : state) {
    auto target = Document::open(one_buffer);
    auto source = Document::open(big_buffer);
    if (!target || !source) {
      state.SkipWithError("the files do not open");
      return;
    }
    auto done = folium_organize::import::import_pages_with(*target, *source, all, 1, false);
    if (!done) {
      state.SkipWithError(done.error().message().c_str());
      return;
    }
    if (!folium_bench::keep_written(state, folium_cos::writer::write_incremental(*target, {})))
      return;
  }
  const double ours = folium_bench::seconds_per_iteration(state, start);
  const folium_bench::PeerFile whole("big.pdf", big);
  const folium_bench::PeerFile single("one.pdf", one);
  const std::string out = single.path() + ".out.pdf";
  const auto qpdf = folium_bench::net_seconds(
      "qpdf " + single.path() + " --pages " + single.path() + " " + whole.path() + " -- " + out,
      "qpdf " + single.path() + " --pages " + single.path() + " " + single.path() + " -- " + out);
  folium_bench::peer_beside(state, "qpdf", qpdf, ours);
}
BENCHMARK(BM_Import2000PagesWithSharedFontsAndWrite)->Unit(benchmark::kMillisecond);

// 2,000 font sets, each stored twice (12,000 objects), 2,000 pages using both copies with
// a content stream each, and 4,000 other dictionaries: 20,002 objects.
std::string twin_fonts_file() {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (std::size_t i = 0; i < 2000; ++i) {
    const std::size_t base = objects.size() + 1;
    const std::string name = "/Font" + std::to_string(i);
    for (std::size_t copy = 0; copy < 2; ++copy) {
      const std::size_t font = base + 3 * copy;
      objects.push_back("<< /Type /Font /Subtype /TrueType /BaseFont " + name +
                        " /FontDescriptor " + std::to_string(font + 1) + " 0 R >>");
      objects.push_back("<< /Type /FontDescriptor /FontName " + name + " /FontFile2 " +
                        std::to_string(font + 2) + " 0 R >>");
      const std::string bytes(512, static_cast<char>('a' + i % 26));
      objects.push_back("<< /Length " + std::to_string(bytes.size() + name.size()) +
                        " >>\nstream\n" + bytes + name + "\nendstream");
    }
    const std::size_t page = objects.size() + 1;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(page + 1) + " 0 R /Resources << /Font << /A " +
                      std::to_string(base) + " 0 R /B " + std::to_string(base + 3) + " 0 R >> >> >>");
    const std::string text = "BT /A 12 Tf (x) Tj /B 12 Tf (" + std::to_string(i) + ") Tj ET";
    objects.push_back(folium_testing::stream_object(text));
  }
  for (std::size_t i = 0; i < 4000; ++i)
    objects.push_back("<< /Note " + std::to_string(i) + " >>");
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 2000 >>";
  return folium_testing::write_pdf(objects);
}

void BM_Dedupe20000ObjectsWith2000TwinFontSets(benchmark::State& state) {
  static const std::string file = twin_fonts_file();
  // The document's memory: the file and every object loaded.
  const std::int64_t before = folium_bench_memory::live.load();
  const auto buffer = folium_testing::buffer_of(file);
  Document opened = std::move(*Document::open(buffer));
  std::vector<folium_cos::object::ObjRef> refs;
  for (std::uint32_t n : opened.object_numbers()) {
    (void)opened.get(n);
    refs.push_back({n, opened.generation(n)});
  }
  const std::int64_t document = folium_bench_memory::live.load() - before;
  std::int64_t extra = 0;
  std::size_t freed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Document doc = opened.clone();
    const std::int64_t start = folium_bench_memory::live.load();
    folium_bench_memory::peak.store(start);
    state.ResumeTiming();
    freed = folium_organize::dedupe::dedupe_resources(doc, refs, false);
    state.PauseTiming();
    extra = std::max(extra, folium_bench_memory::peak.load() - start);
    state.ResumeTiming();
  }
  if (freed != 6000) state.SkipWithError("the twins were not all merged");
  state.counters["objects"] = static_cast<double>(refs.size());
  state.counters["freed"] = static_cast<double>(freed);
  state.counters["x_doc_memory"] = static_cast<double>(extra) / static_cast<double>(document);
}
BENCHMARK(BM_Dedupe20000ObjectsWith2000TwinFontSets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
