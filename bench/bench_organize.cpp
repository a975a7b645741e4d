// Page organisation on large trees: counting the pages of a 100,000-page flat tree and of
// a 5,000-page tree nested 12 levels deep, each file opened and counted, with qpdf's
// `--show-npages` for the same work beside it (qpdf_ms, and x_qpdf: ours over qpdf's; the
// target is at most 1); and moving the last 5,000 pages of a 10,000-page document to the
// front (target: under 100 ms).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_peers.hpp"
#include "folium/cos/document.hpp"
#include "folium/organize/pages.hpp"
#include "folium/platform/memory.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using folium_cos::document::Document;

const bool memory_policy = (folium_platform::keep_working_memory(), true);

constexpr const char* kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";

// Object 1 the catalog, 2 the root, then the pages under it.
std::string flat_file(std::size_t pages) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (std::size_t i = 0; i < pages; ++i) {
    kids += std::to_string(objects.size() + 1) + " 0 R ";
    objects.push_back(kPage);
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  return folium_testing::write_pdf(objects);
}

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

Document open(const std::string& file) {
  auto doc = Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(file.begin(), file.end())));
  return std::move(*doc);
}

void count_beside_qpdf(benchmark::State& state, const std::string& file, std::size_t pages,
                       const std::string& one_page) {
  auto buffer = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(file.begin(), file.end()));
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
  const double ours =
      folium_bench::thread_seconds_since(start) / static_cast<double>(state.iterations());
  folium_bench::qpdf_pages_beside(state, file, one_page, ours);
}

void BM_PageCount100000Flat(benchmark::State& state) {
  static const std::string file = flat_file(100000);
  count_beside_qpdf(state, file, 100000, flat_file(1));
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
    Document doc = open(flat_file(10000));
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

}  // namespace

BENCHMARK_MAIN();
