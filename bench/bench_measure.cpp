// Snapping on a hostile page: building the geometry of a page of 20,000 stroked segments
// (target: under 30 ms, it runs on the UI thread on the first hover of a page), and one
// snap query with 256 segments within the tolerance (target: under 2 ms).

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "folium/cos/document.hpp"
#include "folium/measure/snap.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

using folium_cos::document::Document;

Document page_with(const std::string& content) {
  const std::string text = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 4 0 R >>",
       folium_testing::stream_object(content)});
  return *Document::open(folium_testing::buffer_of(text));
}

void BM_GeometryOf20000Segments(benchmark::State& state) {
  std::string content;
  for (int i = 0; i < 20000; ++i) {
    const int x = i % 500, y = i / 500;
    content += std::to_string(x) + " " + std::to_string(y * 20) + " m " + std::to_string(x + 3) + " " +
               std::to_string(y * 20 + 15) + " l S\n";
  }
  const Document doc = page_with(content);
  for (auto _ : state) {
    auto g = folium_measure::snap::geometry(doc, 0);
    benchmark::DoNotOptimize(g);
    if (!g || g->segments.empty()) state.SkipWithError("no geometry");
    // The point limit (three per edge) stops the collection before the segment limit.
    if (g) state.counters["segments"] = static_cast<double>(g->segments.size());
  }
}
BENCHMARK(BM_GeometryOf20000Segments)->Unit(benchmark::kMillisecond);

void BM_SnapAmong256NearSegments(benchmark::State& state) {
  folium_measure::snap::Geometry g;
  for (int i = 0; i < 256; ++i) {
    const double a = std::numbers::pi * i / 256;
    g.edge({300 - 50 * std::cos(a), 400 - 50 * std::sin(a)}, {300 + 50 * std::cos(a), 400 + 50 * std::sin(a)});
  }
  // Far segments that the query still scans.
  for (int i = 0; i < 19000; ++i) g.edge({0, i * 0.01}, {1, i * 0.01});
  const folium_measure::snap::SnapOptions all;
  for (auto _ : state) {
    auto s = g.snap({301, 401}, 5, all);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_SnapAmong256NearSegments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
