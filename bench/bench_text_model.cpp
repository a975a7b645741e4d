// Reading a dense page's text model: the paragraphs of a page of 120 lines of 14 words, each
// word a text object of its own in Courier (about 10,000 operators), and the session's cached answer
// for the same page, which the page canvas asks for every frame while a text tool is active.
// The page is the one `bench/make_fixtures.py` writes as dense.pdf, made here the same way.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/edit/text.hpp"
#include "folium/engine/document.hpp"
#include "folium/platform/memory.hpp"

namespace {

using folium_cos::document::Document;

// The program's allocator policy, so that the page is read as the program reads it.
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

Document open_dense() {
  const std::string pdf = dense_pdf();
  return *Document::open(folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end())));
}

void BM_TextBlocksDensePage(benchmark::State& state) {
  const Document doc = open_dense();
  std::size_t blocks = 0;
  for (auto _ : state) {
    auto result = folium_edit::text::text_blocks(doc, 0);
    blocks = result->size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_TextBlocksDensePage)->Unit(benchmark::kMillisecond);

void BM_ReadingBlocksDensePage(benchmark::State& state) {
  const Document doc = open_dense();
  for (auto _ : state) benchmark::DoNotOptimize(folium_edit::text::reading_blocks(doc, 0));
}
BENCHMARK(BM_ReadingBlocksDensePage)->Unit(benchmark::kMillisecond);

void BM_EditorTextBlocksCacheHit(benchmark::State& state) {
  folium_engine::Editor editor;
  editor.store = open_dense();
  benchmark::DoNotOptimize(editor.text_blocks(0));
  for (auto _ : state) benchmark::DoNotOptimize(editor.text_blocks(0));
}
BENCHMARK(BM_EditorTextBlocksCacheHit)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
