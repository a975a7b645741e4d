// Giving one line of a dense page new text: the whole edit as the session applies it (working
// copy, splice, Flate, incremental write, refresh), which must fit in a frame (16 ms); the
// library's rewrite alone (8 ms); and the Type3 fallback for 50 distinct Japanese characters
// drawn from the machine's Noto Sans CJK JP (30 ms). The page is the dense page of 120 lines
// of 14 words, each word a text object of its own in Courier, as bench_text_model builds it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/edit/text_type3.hpp"
#include "folium/engine/session.hpp"
#include "folium/platform/memory.hpp"

namespace {

using folium_cos::document::Document;

const bool memory_policy = (folium_platform::keep_working_memory(), true);

const std::vector<std::string> kWords = {"alpha", "beta", "gamma", "delta",  "epsilon", "zeta", "eta",
                                         "theta", "iota", "kappa", "lambda", "mu",      "nu",   "xi"};

std::string dense_pdf() {
  std::string content;
  for (int line = 0; line < 120; ++line) {
    double x = 36.0;
    for (const auto& word : kWords) {
      char op[128];
      std::snprintf(op, sizeof op, "BT /F1 6 Tf 0 g %.2f %.2f Td (%s) Tj ET\n", x, 760.0 - 6 * line, word.c_str());
      content += op;
      x += 3.6 * static_cast<double>(word.size() + 1);
    }
  }
  content.pop_back();
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
      "/Contents 5 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t n = 0; n < objects.size(); ++n) {
    offsets.push_back(out.size());
    out += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

folium_cos::bytes::Buffer dense_bytes() {
  const std::string pdf = dense_pdf();
  return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
}

const std::string kNewText = "omega psi chi phi upsilon tau sigma rho pi omicron";

void BM_ReplaceLineSession(benchmark::State& state) {
  folium_engine::Session session;
  const auto id = session.open("dense.pdf", std::nullopt, dense_bytes(), std::nullopt);
  if (!id) {
    state.SkipWithError("the dense page did not open");
    return;
  }
  for (auto _ : state) {
    auto done = session.apply(*id, folium_engine::Edit::ReplaceLine{0, 60, kNewText});
    if (!done) {
      state.SkipWithError(done.error().message().c_str());
      return;
    }
    state.PauseTiming();
    (void)session.undo(*id);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReplaceLineSession)->Unit(benchmark::kMillisecond);

void BM_ReplaceLineLibrary(benchmark::State& state) {
  const auto doc = Document::open(dense_bytes());
  for (auto _ : state) {
    state.PauseTiming();
    Document copy = doc->clone();
    state.ResumeTiming();
    auto done = folium_edit::text::replace_line(copy, 0, 60, kNewText);
    if (!done) {
      state.SkipWithError(done.error().message().c_str());
      return;
    }
    benchmark::DoNotOptimize(done);
  }
}
BENCHMARK(BM_ReplaceLineLibrary)->Unit(benchmark::kMillisecond);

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
