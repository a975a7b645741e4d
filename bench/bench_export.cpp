// The office and web writers on a 200-page model of 40 text blocks and a three-by-four table
// a page, in process: the time of one whole document (DOCX and PPTX under 150 ms, RTF and
// HTML under 60 ms), and the peak of the memory in use during the call over the output's
// size (peak_over_output; target under 4). zlib's own working memory is not counted.

#include <benchmark/benchmark.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "folium/export/export.hpp"
#include "memory_in_use.hpp"

namespace {

// Sentences of words drawn from a small vocabulary by a fixed pseudo-random sequence: text
// that compresses about as well as prose does, not a repeated line.
std::string sentence(std::uint32_t& seed, int words) {
  static const char* const kWords[] = {
      "orchard", "report",  "growers", "counted", "crates", "early",   "season", "apples",
      "pears",   "winter",  "harvest", "north",   "field",  "south",   "moor",   "rain",
      "frost",   "market",  "prices",  "rose",    "fell",   "the",     "a",      "of",
      "and",     "in",      "to",      "with",    "by",     "after",   "before", "while",
      "their",   "every",   "quarter", "yield",   "trees",  "planted", "pruned", "picked",
      "stored",  "shipped", "sold",    "weeks"};
  std::string out;
  for (int w = 0; w < words; ++w) {
    seed = seed * 1664525u + 1013904223u;
    if (w > 0) out += ' ';
    out += kWords[(seed >> 8) % std::size(kWords)];
  }
  out += '.';
  return out;
}

std::vector<folium_export::Page> model() {
  std::uint32_t seed = 1;
  std::vector<folium_export::Page> pages(200);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    auto& page = pages[p];
    for (int k = 0; k < 40; ++k) {
      folium_export::Block b;
      b.text = sentence(seed, k == 0 ? 4 : 14);
      b.x0 = 72, b.x1 = 540;
      b.y1 = 760 - 12.0 * k;
      b.y0 = b.y1 - 10;
      b.size = k == 0 ? 20 : 10;
      b.bold = k % 7 == 0;
      b.color = k % 5 == 0 ? std::array<double, 3>{0.8, 0.1, 0.1} : std::array<double, 3>{0, 0, 0};
      page.blocks.push_back(std::move(b));
    }
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 4; ++col) {
        folium_export::Block b;
        b.text = sentence(seed, 1);
        b.x0 = 90 + 110.0 * col, b.x1 = b.x0 + 60;
        b.y1 = 220 - 16.0 * row;
        b.y0 = b.y1 - 10;
        b.size = 10;
        page.blocks.push_back(std::move(b));
      }
  }
  return pages;
}

void run(benchmark::State& state,
         const std::function<std::vector<std::uint8_t>(const std::vector<folium_export::Page>&)>&
             write) {
  static const auto pages = model();
  double worst = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    const std::int64_t before = folium_bench_memory::live.load();
    folium_bench_memory::peak.store(before);
    const auto out = write(pages);
    const double grown = static_cast<double>(folium_bench_memory::peak.load() - before);
    size = out.size();
    worst = std::max(worst, grown / static_cast<double>(size));
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["peak_over_output"] = worst;
  state.counters["output_KiB"] = static_cast<double>(size) / 1024.0;
}

void BM_Docx200Pages(benchmark::State& state) {
  run(state, [](const auto& pages) { return folium_export::docx(pages, "Orchards"); });
}
void BM_Pptx200Pages(benchmark::State& state) {
  run(state, [](const auto& pages) { return folium_export::pptx::pptx(pages, "Orchards"); });
}
void BM_Rtf200Pages(benchmark::State& state) {
  run(state, [](const auto& pages) { return folium_export::rtf(pages); });
}
void BM_Html200Pages(benchmark::State& state) {
  run(state, [](const auto& pages) { return folium_export::html(pages, "Orchards"); });
}
BENCHMARK(BM_Docx200Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pptx200Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rtf200Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Html200Pages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
