// Comparing two 50-page versions of a document as Compare Files does (the words of both, then
// the pictures at 72 dpi of the pages whose objects differ), beside the floor of the outside
// tools: pdftotext of both versions and a diff of the two texts (x_floor: our processor time
// over theirs, start-ups included on their side as a user pays them; target at most 1.5).
// The newer version changes a word on three pages and draws a box on a fourth, as a revised
// report does. `drawn` counts the pages whose pictures were compared; BM_CompareEveryPage
// draws every shared page, as the comparison did before it looked at the pages' objects.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_peers.hpp"
#include "folium/engine/comparing.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using folium_bench::thread_seconds;

constexpr int kPages = 50;

bool changed_words(int page) { return page == 7 || page == 23 || page == 41; }

// Two columns of 60 lines on each page, each line named by a word of its own (as real text
// has words that occur once, by which the diff finds its place), the newer version's changes
// as described above.
std::string version(bool newer) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", "",
                                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                   "/Encoding /WinAnsiEncoding >>"};
  std::string kids;
  for (int page = 1; page <= kPages; ++page) {
    const int at = 4 + 2 * (page - 1);
    kids += std::to_string(at) + " 0 R ";
    std::string content = "BT /F1 9 Tf 11 TL";
    for (const int column : {1, 2}) {
      content += column == 1 ? " 1 0 0 1 40 750 Tm" : " 1 0 0 1 320 750 Tm";
      for (int line = 0; line < 60; ++line) {
        const bool edited = newer && changed_words(page) && line == 20;
        content += " (Line p" + std::to_string(page) + "c" + std::to_string(column) + "l" +
                   std::to_string(line) + (edited ? " is empty" : " is full") +
                   " of words that wrap.) '";
      }
    }
    content += " ET";
    if (newer && page == 30) content += " 0.5 g 400 100 80 60 re f";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
                      "<< /F1 3 0 R >> >> /Contents " +
                      std::to_string(at + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
  return folium_testing::write_pdf(objects, 1);
}

// pdftotext of both files and a diff of their texts, in processor seconds (best of a few).
std::optional<double> floor_seconds(const std::string& older, const std::string& newer) {
  const std::string dir = std::filesystem::path(older).parent_path().string();
  const std::string command = "sh -c 'pdftotext -q " + older + " " + dir + "/a.txt && pdftotext -q " +
                              newer + " " + dir + "/b.txt && { diff " + dir + "/a.txt " + dir +
                              "/b.txt > /dev/null; true; }'";
  std::optional<double> best;
  for (int i = 0; i < folium_bench::PEER_RUNS; ++i) {
    const auto s = folium_bench::cpu_seconds(command);
    if (!s) return std::nullopt;
    best = best ? std::min(*best, *s) : *s;
  }
  return best;
}

void compare_versions_bench(benchmark::State& state, bool every_page) {
  const std::string older = version(false), newer = version(true);
  folium_engine::Session s;
  const auto a = *s.open("old.pdf", std::nullopt, folium_testing::buffer_of(older), std::nullopt);
  const auto b = *s.open("new.pdf", std::nullopt, folium_testing::buffer_of(newer), std::nullopt);
  const auto old_doc = *s.snapshot(a), new_doc = *s.snapshot(b);
  double best = 1e9;
  std::size_t drawn = 0;
  for (auto _ : state) {
    const double t0 = thread_seconds();
    if (every_page) {
      benchmark::DoNotOptimize(folium_engine::compare(old_doc, new_doc));
      benchmark::DoNotOptimize(folium_engine::compare_visual(old_doc, new_doc, 72));
      drawn = kPages;
    } else {
      auto found = folium_engine::compare_versions(old_doc, new_doc, 72);
      benchmark::DoNotOptimize(found);
      drawn = folium_engine::pages_to_draw(old_doc, new_doc).size();
    }
    best = std::min(best, thread_seconds() - t0);
  }
  state.counters["cpu_ms"] = best * 1e3;
  state.counters["drawn"] = static_cast<double>(drawn);
  const folium_bench::PeerFile old_file("old.pdf", older), new_file("new.pdf", newer);
  if (const auto floor = floor_seconds(old_file.path(), new_file.path()); floor && *floor > 0) {
    state.counters["floor_ms"] = *floor * 1e3;
    state.counters["x_floor"] = best / *floor;
  }
}

void BM_CompareTwoVersions(benchmark::State& state) { compare_versions_bench(state, false); }
BENCHMARK(BM_CompareTwoVersions)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CompareEveryPage(benchmark::State& state) { compare_versions_bench(state, true); }
BENCHMARK(BM_CompareEveryPage)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
