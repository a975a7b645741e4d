// Combining and splitting, which the window waits for: 50 files of 100 pages combined into
// one and written, beside `qpdf --empty --pages f1.pdf … f50.pdf -- out.pdf` (x_qpdf: ours
// over qpdf's; target at most 1.5); a 1,000-page file split into single pages, each
// written, as the session's split does it, beside `qpdf --split-pages` (target at most 2);
// and the session's split by size of the same file into four parts, with the peak of the
// memory in use over the source file's size (peak_over_source; target under 3).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_pages.hpp"
#include "bench_peers.hpp"
#include "memory_in_use.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/writer.hpp"
#include "folium/engine/session.hpp"
#include "folium/organize/combine.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/engine/combine.hpp"

namespace {

using folium_cos::document::Document;

// `pages` pages, each with its own content stream of about 1.5 kB, sharing one font set
// (font, descriptor, a 2 kB font file); `tag` makes the files of a combine differ.
std::string pages_file(std::size_t pages, const std::string& tag) {
  return folium_bench::shared_font_pages(pages, "F" + tag, [&](std::size_t i) {
    std::string text;
    for (int line = 0; line < 40; ++line)
      text += "BT /F1 12 Tf 72 " + std::to_string(720 - 15 * line) + " Td (" + tag + " page " +
              std::to_string(i + 1) + ") Tj ET\n";
    return text;
  });
}

void BM_Combine50FilesOf100Pages(benchmark::State& state) {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 50; ++i) out.push_back(pages_file(100, "file" + std::to_string(i)));
    return out;
  }();
  std::vector<folium_cos::bytes::Buffer> buffers;
  for (const auto& f : files) buffers.push_back(folium_testing::buffer_of(f));
  const double start = folium_bench::thread_seconds();
  for (auto _ : state) {
    folium_organize::import::Combiner combiner;
    for (std::size_t i = 0; i < buffers.size(); ++i) {
      auto doc = Document::open(buffers[i]);
      if (!doc || !combiner.add("file" + std::to_string(i), *doc, std::nullopt)) {
        state.SkipWithError("a file was not added");
        return;
      }
    }
    auto combined = std::move(combiner).finish();
    if (!combined) {
      state.SkipWithError(combined.error().message().c_str());
      return;
    }
    if (!folium_bench::keep_written(state, folium_cos::writer::write_full(*combined, {}))) return;
  }
  const double ours = folium_bench::seconds_per_iteration(state, start);
  std::vector<std::unique_ptr<folium_bench::PeerFile>> peers;
  std::string list;
  for (std::size_t i = 0; i < files.size(); ++i) {
    peers.push_back(std::make_unique<folium_bench::PeerFile>("f" + std::to_string(i) + ".pdf", files[i]));
    list += " " + peers.back()->path();
  }
  const std::string out = peers.front()->path() + ".out.pdf";
  const auto qpdf = folium_bench::net_seconds(
      "qpdf --empty --pages" + list + " -- " + out,
      "qpdf --empty --pages " + peers.front()->path() + " 1 -- " + out);
  folium_bench::peer_beside(state, "qpdf", qpdf, ours);
}
BENCHMARK(BM_Combine50FilesOf100Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

folium_engine::Session session_with(const std::string& pdf, folium_engine::DocId& id) {
  folium_engine::Session s;
  s.faults.processors = [] { return 2u; };
  id = *s.open("bench.pdf", std::nullopt, folium_testing::buffer_of(pdf), std::nullopt);
  return s;
}

void BM_Split1000PagesIntoSinglePages(benchmark::State& state) {
  static const std::string file = pages_file(1000, "split");
  folium_engine::DocId id;
  folium_engine::Session s = session_with(file, id);
  const double start = folium_bench::thread_seconds();
  for (auto _ : state) {
    auto parts =
        folium_engine::split(*s.snapshot(id), folium_organize::import::SplitRule::every_n(1));
    if (!parts || parts->size() != 1000) {
      state.SkipWithError("the split failed");
      return;
    }
    benchmark::DoNotOptimize(parts->size());
  }
  const double ours = folium_bench::seconds_per_iteration(state, start);
  const folium_bench::PeerFile whole("big.pdf", file);
  const folium_bench::PeerFile single("one.pdf", pages_file(1, "split"));
  const auto qpdf = folium_bench::net_seconds(
      "qpdf --split-pages " + whole.path() + " " + whole.path() + "-%d.pdf",
      "qpdf --split-pages " + single.path() + " " + single.path() + "-%d.pdf");
  folium_bench::peer_beside(state, "qpdf", qpdf, ours);
}
BENCHMARK(BM_Split1000PagesIntoSinglePages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SplitBySize1000PagesPeakMemory(benchmark::State& state) {
  static const std::string file = pages_file(1000, "split");
  folium_engine::DocId id;
  folium_engine::Session s = session_with(file, id);
  double worst = 0;
  for (auto _ : state) {
    const std::int64_t before = folium_bench_memory::live.load();
    folium_bench_memory::peak.store(before);
    auto parts = folium_engine::split_by_size(*s.snapshot(id), file.size() / 4);
    if (!parts || parts->empty()) {
      state.SkipWithError("the split failed");
      return;
    }
    const double grown = static_cast<double>(folium_bench_memory::peak.load() - before);
    worst = std::max(worst, grown / static_cast<double>(file.size()));
    state.counters["parts"] = static_cast<double>(parts->size());
  }
  state.counters["peak_over_source"] = worst;
  state.counters["source_MiB"] = static_cast<double>(file.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SplitBySize1000PagesPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
