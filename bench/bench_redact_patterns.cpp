// The personal-data patterns of the redaction search over 1 MB of mixed text (words,
// numbers, phone numbers, addresses, cards, social security numbers and dates in several
// languages): `find` of each kind. Target (release): under 20 ms each.

#include <benchmark/benchmark.h>

#include <string>

#include "folium/redact/patterns.hpp"

namespace {

std::u32string mixed_text() {
  const std::u32string piece =
      U"Invoice 2024-01-05 for Ana Silva, ana.silva@example.com, tel +49 30 1234567 or "
      U"(555) 123-4567; card 4111 1111 1111 1111, SSN 123-45-6789. Due 5. März 2024, "
      U"12 mayıs 2024, March 5, 2024 and Jan. 5 2024; ref 5551234567 page 12 of 300. "
      U"Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.\n";
  std::u32string out;
  while (out.size() < (1u << 20)) out += piece;
  out.resize(1u << 20);
  return out;
}

void BM_RedactPatternFind(benchmark::State& state) {
  static const std::u32string text = mixed_text();
  const auto kind = static_cast<std::uint8_t>(state.range(0));
  std::size_t matches = 0;
  for (auto _ : state) {
    const auto found = folium_redact::patterns::find(kind, text);
    matches = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["matches"] = static_cast<double>(matches);
}
// 0 phones, 1 e-mail addresses, 2 cards, 3 social security numbers, 4 dates.
BENCHMARK(BM_RedactPatternFind)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
