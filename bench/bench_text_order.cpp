// Ordering one page line: right-to-left text into reading order and back, Indic vowel signs
// into Unicode order, and the Latin line that needs neither. Each runs per line while a page
// is read, so a page of some fifty lines pays fifty times these.
#include <benchmark/benchmark.h>

#include <string>

#include "folium/edit/bidi.hpp"
#include "folium/edit/indic.hpp"

namespace {

// `piece` (of `characters` characters) repeated up to 200 characters.
std::string line_of(const std::string& piece, int characters) {
  std::string out;
  for (int n = 0; n + characters <= 200; n += characters) out += piece;
  return out;
}

// A Hebrew sentence with a Latin word, a time and a price: 25 characters a piece.
const std::string kMixed = line_of("\u05E9\u05DC\u05D5\u05DD PDF 12:30 \u05D0\u05D1 (3.50) ", 25);
// Conjuncts and pre-base vowel signs, as a one-glyph-per-character font stores them: 10
// characters a piece.
const std::string kDevanagari = line_of("\u093F\u0915\u094D\u0937 \u093F\u0902\u0915\u093E ", 10);
const std::string kLatin = line_of("Invoice 2024 (copy), total: 112.50 EUR. ", 40);

void BM_BidiToLogical(benchmark::State& state) {
  const std::string visual = folium_edit::bidi::to_visual(kMixed);
  for (auto _ : state) benchmark::DoNotOptimize(folium_edit::bidi::to_logical(visual));
}
BENCHMARK(BM_BidiToLogical);

void BM_BidiToVisual(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(folium_edit::bidi::to_visual(kMixed));
}
BENCHMARK(BM_BidiToVisual);

void BM_IndicToLogical(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(folium_edit::indic::to_logical(kDevanagari));
}
BENCHMARK(BM_IndicToLogical);

void BM_BidiLatinToLogical(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(folium_edit::bidi::to_logical(kLatin));
}
BENCHMARK(BM_BidiLatinToLogical);

void BM_BidiLatinToVisual(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(folium_edit::bidi::to_visual(kLatin));
}
BENCHMARK(BM_BidiLatinToVisual);

}  // namespace

BENCHMARK_MAIN();
