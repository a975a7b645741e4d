// Page labels and page boxes on large documents: reading a PageLabels tree that uses the
// whole reading budget (the root node and 199,999 ranges; target: under 50 ms), and the
// five boxes of every page of a 100,000-page document beside walking its page tree alone
// (x_walk: the boxes over the walk; target: under 1.5).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/organize/boxes.hpp"
#include "folium/organize/labels.hpp"
#include "folium/organize/page_tree.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using folium_cos::document::Document;

Document open_text(const std::string& text) {
  auto doc = Document::open(folium_testing::buffer_of(text));
  if (!doc) std::abort();
  return std::move(*doc);
}

// A document of `pages` pages under one flat root, every page with its own media box and
// every fourth with a crop box, whose catalog names `labels` as its PageLabels.
std::string file_of(std::size_t pages, const std::string& labels) {
  std::vector<std::string> objects{"", ""};
  std::string kids;
  for (std::size_t i = 0; i < pages; ++i) {
    kids += std::to_string(objects.size() + 1) + " 0 R ";
    objects.push_back(i % 4 ? "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"
                            : "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                              "/CropBox [20 20 590 770] >>");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
  if (!labels.empty()) {
    catalog += " /PageLabels " + std::to_string(objects.size() + 1) + " 0 R";
    objects.push_back(labels);
  }
  objects[0] = catalog + " >>";
  return folium_testing::write_pdf(objects);
}

void BM_CheckedRangesAtTheReadingBudget(benchmark::State& state) {
  // 1 for the root node and 1 for each pair: 199,999 pairs spend the budget exactly.
  constexpr std::size_t kRanges = folium_organize::labels::READ_BUDGET - 1;
  std::string tree = "<< /Nums [";
  const char* styles[] = {"/D", "/r", "/A"};
  for (std::size_t i = 0; i < kRanges; ++i)
    tree += std::to_string(i) + " << /S " + styles[i % 3] + " /P (p" + std::to_string(i % 100) +
            ") /St " + std::to_string(i % 7 + 1) + " >> ";
  tree += "] >>";
  const Document doc = open_text(file_of(1, tree));
  std::size_t read = 0;
  for (auto _ : state) {
    auto ranges = folium_organize::labels::checked_ranges(doc);
    if (!ranges) state.SkipWithError(ranges.error().message().c_str());
    read = ranges ? ranges->size() : 0;
    benchmark::DoNotOptimize(ranges);
  }
  state.counters["ranges"] = static_cast<double>(read);
}
BENCHMARK(BM_CheckedRangesAtTheReadingBudget)->Unit(benchmark::kMillisecond);

void BM_PageBoxesOf100000Pages(benchmark::State& state) {
  const Document doc = open_text(file_of(100'000, ""));
  using Clock = std::chrono::steady_clock;
  // Warm both readers on the same objects, then time them in turns.
  (void)folium_organize::walk(doc);
  Clock::duration boxes{}, walks{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto all = folium_organize::boxes::page_boxes(doc);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(all);
    state.PauseTiming();
    const auto t2 = Clock::now();
    auto pages = folium_organize::walk(doc);
    const auto t3 = Clock::now();
    benchmark::DoNotOptimize(pages);
    state.ResumeTiming();
    boxes += t1 - t0;
    walks += t3 - t2;
  }
  state.counters["walk_ms"] = std::chrono::duration<double, std::milli>(walks).count() /
                              static_cast<double>(state.iterations());
  state.counters["x_walk"] =
      std::chrono::duration<double>(boxes).count() / std::chrono::duration<double>(walks).count();
}
BENCHMARK(BM_PageBoxesOf100000Pages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
