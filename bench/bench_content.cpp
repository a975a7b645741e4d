// Content-stream throughput: parsing a generated 50 MB page stream into operations, and
// writing the operations back.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "folium/content/content.hpp"

namespace {

// Typical page content: text objects with positioned strings and kerned arrays, paths
// with colours and transforms, marked content and a small inline image now and then.
const std::string& page_stream() {
  // The lambda runs once, on the first call, and the benchmarks share the result. Each calls
  // page_stream() before its timed loop, so making the text is not counted.
  static const std::string data = [] {
    constexpr std::size_t SIZE = 50u << 20;
    // A fixed seed, with the engine's raw output reduced by %, gives one build the same stream on
    // every run.
    std::mt19937 rng(7);
    auto num = [&](int n) {
      return std::to_string(static_cast<int>(rng() % static_cast<unsigned>(n)));
    };
    std::string out;
    // The loop can pass SIZE by at most one fragment, each far shorter than 4096 bytes, so the
    // string does not reallocate while it grows.
    out.reserve(SIZE + 4096);
    while (out.size() < SIZE) {
      switch (rng() % 6) {
        case 0:
        case 1:
          out += "BT /F" + num(4) + " " + num(20) + " Tf 1 0 0 1 " + num(600) + "." + num(100) +
                 " " + num(800) + " Tm (Lorem ipsum \\(dolor\\) sit amet) Tj 0 -14.5 Td [(con) -" +
                 num(300) + " (sectetur) 120.25 (adipiscing)] TJ ET\n";
          break;
        case 2:
          out += "q " + num(2) + ".5 0 0 1 " + num(100) + " " + num(100) + " cm 0.2 0.4 0.6 rg " +
                 num(500) + " " + num(700) + " m " + num(500) + " " + num(700) + " l " + num(500) +
                 " " + num(700) + " 1 2 3 4 c h f Q\n";
          break;
        case 3:
          out +=
              "/Span <</MCID " + num(1000) + " /ActualText <FEFF0041>>> BDC 0 0 m 10 10 l S EMC\n";
          break;
        case 4:
          out +=
              "q 1 0 0 RG [3 2] 0 d 2 w 10 10 " + num(300) + " " + num(300) + " re S Q % frame\n";
          break;
        default:
          out += "q 8 0 0 8 0 0 cm BI /W 4 /H 4 /BPC 8 /CS /G ID ";
          // A 4 x 4 image with 8 bits per sample needs exactly 16 bytes. % binds before |, so each
          // byte ends up in 0x80 to 0xFF: 0x45 ('E') becomes 0xC5, and neither a space nor "EI"
          // can appear inside the data.
          for (int i = 0; i < 16; ++i) out.push_back(static_cast<char>(rng() % 256 | 0x80));
          out += " EI Q\n";
      }
    }
    return out;
  }();
  return data;
}

void BM_ContentParse(benchmark::State& state) {
  const std::string& data = page_stream();
  for (auto _ : state) {
    auto parsed = folium_content::parse(data);
    benchmark::DoNotOptimize(parsed.ops.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ContentParse)->Unit(benchmark::kMillisecond);

void BM_ContentSerialize(benchmark::State& state) {
  const std::string& data = page_stream();
  // Parsed once outside the loop, so only the writing is timed.
  const auto parsed = folium_content::parse(data);
  for (auto _ : state) {
    auto bytes = folium_content::serialize_ops(parsed.ops);
    benchmark::DoNotOptimize(bytes.data());
  }
  // The rate counts the size of the parsed text, not of the bytes written, which keeps it
  // comparable with the parse benchmark.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ContentSerialize)->Unit(benchmark::kMillisecond);

void BM_ContentRoundTrip(benchmark::State& state) {
  const std::string& data = page_stream();
  for (auto _ : state) {
    // The temporary parse result lives until the end of this statement, so its ops stay valid
    // while they are written out.
    auto bytes = folium_content::serialize_ops(folium_content::parse(data).ops);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ContentRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
