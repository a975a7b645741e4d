// Giving one line of a dense page new text: the whole edit as the session applies it (working
// copy, splice, Flate, incremental write, refresh), which must fit in a frame (16 ms); the
// library's rewrite alone (8 ms); and the Type3 fallback for 50 distinct Japanese characters
// drawn from the machine's Noto Sans CJK JP (30 ms); one word of a line of the dense page,
// whose words are text objects of their own (8 ms). The page is the dense page of 120 lines
// of 14 words, each word a text object of its own in Courier, as bench_text_model builds it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/edit/text_type3.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "dense_page.hpp"
#include "dense_session.hpp"
#include "keep_memory.hpp"

namespace {

using folium_cos::document::Document;


using bench_pages::dense_pdf;

folium_cos::bytes::Buffer dense_bytes() { return folium_testing::buffer_of(dense_pdf()); }

const std::string kNewText = "omega psi chi phi upsilon tau sigma rho pi omicron";

void BM_ReplaceLineSession(benchmark::State& state) {
  bench_pages::time_edit(state, folium_engine::Edit::ReplaceLine{0, 60, kNewText});
}
BENCHMARK(BM_ReplaceLineSession)->Unit(benchmark::kMillisecond);

// Line 60 of the first page replaced by `text` once a run, on a fresh copy of `doc` (the
// copying left out of the time).
void time_replace_line(benchmark::State& state, const Document& doc, const std::string& text) {
  for (auto _ : state) {
    state.PauseTiming();
    Document copy = doc.clone();
    state.ResumeTiming();
    auto done = folium_edit::text::replace_line(copy, 0, 60, text);
    if (!done) {
      state.SkipWithError(done.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(done);
  }
}

// The dense page's words with one of them, theta, given new letters.
std::string words_with_theta_revised() {
  std::string text;
  for (const auto& w : bench_pages::kWords) text += (text.empty() ? "" : " ") + (w == "theta" ? std::string("Revised") : w);
  return text;
}

void BM_ReplaceLineLibrary(benchmark::State& state) {
  const auto doc = Document::open(dense_bytes());
  time_replace_line(state, *doc, kNewText);
}
BENCHMARK(BM_ReplaceLineLibrary)->Unit(benchmark::kMillisecond);

// The dense page again, each line one TJ whose words are parted by displacements, as TeX
// writes them: one word of line 60 gets new letters, the rest of the line written back as it
// was (the library's rewrite alone, 8 ms).
std::string tj_dense_pdf() {
  std::string content;
  for (int line = 0; line < 120; ++line) {
    char at[64];
    std::snprintf(at, sizeof at, "BT /F1 6 Tf %.2f %.2f Td [", 36.0, 760.0 - 6 * line);
    content += at;
    for (std::size_t w = 0; w < bench_pages::kWords.size(); ++w)
      content += (w ? "-400(" : "(") + bench_pages::kWords[w] + ")";
    content += "]TJ ET\n";
  }
  return bench_pages::courier_page_pdf(content, 612, 792);
}

void BM_ReplaceWordOfTjLine(benchmark::State& state) {
  const auto doc = Document::open(folium_testing::buffer_of(tj_dense_pdf()));
  const std::string text = words_with_theta_revised();
  time_replace_line(state, *doc, text);
}
BENCHMARK(BM_ReplaceWordOfTjLine)->Unit(benchmark::kMillisecond);

// The dense page as it is, each word of a line its own text object: one word of line 60 gets
// new letters and only its operator is written anew (the library's rewrite alone, 8 ms).
void BM_ReplaceWordOfManyOperatorLine(benchmark::State& state) {
  const auto doc = Document::open(dense_bytes());
  const std::string text = words_with_theta_revised();
  time_replace_line(state, *doc, text);
}
BENCHMARK(BM_ReplaceWordOfManyOperatorLine)->Unit(benchmark::kMillisecond);

void BM_Type3Fallback50(benchmark::State& state) {
  if (!folium_edit::text::system_japanese_face()) {
    state.SkipWithError("Noto Sans CJK JP is not installed");
    return;
  }
  std::string text;
  for (char32_t c = 0x3042; text.size() < 150; c += 1) folium_cos::utf8::append_utf8(text, c);  // 50 kana
  const auto doc = Document::open(dense_bytes());
  for (auto _ : state) {
    state.PauseTiming();
    Document copy = doc->clone();
    folium_cos::object::Dict fonts;
    state.ResumeTiming();
    auto made = folium_edit::text::type3_font(copy, fonts, text);
    if (!made) {
      state.SkipWithError(made.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(made);
  }
}
BENCHMARK(BM_Type3Fallback50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
