// Shaping, outlines, font checks and embedding on real fonts.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "folium/cos/document.hpp"
#include "folium/fonts/embedding.hpp"
#include "folium/fonts/loom.hpp"
#include "folium/fonts/script.hpp"
#include "folium/fonts/shaping.hpp"
#include "folium/fonts/source_shaping.hpp"

namespace {

// Reads the whole file. One that cannot be opened gives an empty vector and no error, because the
// iterator on a failed stream equals the end at once.
std::vector<std::uint8_t> load(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const ARABIC = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

// Gives `n` copies end to end; zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

void BM_ShapeArabic(benchmark::State& state) {
  auto data = std::make_shared<const std::vector<std::uint8_t>>(load(ARABIC));
  // `shape_arabic` is given no font, so the face has to be installed before the loop first calls
  // it.
  folium_fonts::loom::install_faces_for_testing({{"Noto Sans Arabic", "Regular", {"Arab"}, data}});
  // One copy is nine Arabic letters of two bytes each in UTF-8 and two spaces, 20 bytes, so the
  // argument 1000 shapes 20,000 bytes. The space at the end keeps the letters of neighbouring
  // copies from joining.
  const std::string text = repeat("\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 ",
                                  static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(folium_fonts::shaping::shape_arabic(text, true));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ShapeArabic)->Arg(1)->Arg(100)->Arg(1000);

void BM_SourceShapeMixedRow(benchmark::State& state) {
  const auto font = load(DEJAVU);
  // Each copy mixes Latin letters, Arabic letters and digits in 19 bytes, so a longer row also has
  // more changes of script and direction.
  const std::string text =
      repeat("abc \u0645\u0631\u062D\u0628\u0627 123 ", static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(folium_fonts::source_shaping::shape(font, text));
  // `size()` counts UTF-8 bytes, not characters: at the argument 100 each iteration adds 1,900.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SourceShapeMixedRow)->Arg(1)->Arg(100)->Arg(1000);

void BM_ScriptOutline(benchmark::State& state) {
  const std::string text = repeat("Signature ", 25);
  for (auto _ : state) benchmark::DoNotOptimize(folium_fonts::script::script_outline(text));
}
BENCHMARK(BM_ScriptOutline);

void BM_Validate(benchmark::State& state) {
  // Read before the loop, so the disk is not part of the time.
  const auto font = load(DEJAVU);
  for (auto _ : state) benchmark::DoNotOptimize(folium_fonts::embedding::validate(font));
}
BENCHMARK(BM_Validate);

void BM_EmbedWholeFont(benchmark::State& state) {
  const auto font = load(DEJAVU);
  for (auto _ : state) {
    // A new document and font dictionary each round, so no embedding finds what an earlier one
    // left there. Making them is part of the time.
    auto doc = folium_cos::document::Document::new_empty();
    folium_cos::object::Dict fonts;
    benchmark::DoNotOptimize(folium_fonts::embedding::embed(doc, fonts, font, "DejaVuSans"));
  }
}
BENCHMARK(BM_EmbedWholeFont);

}  // namespace

BENCHMARK_MAIN();
