// The print-ready file of a long document as a whole process: `quire_print_probe impose`
// of the 1,000 pages of two-column text that `bench/make_fixtures.py` writes as
// text1000.pdf (made here the same way), four pages a sheet. Target: under 1 s wall.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folium/testing/bench_tools.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

constexpr int PAGES = 1000;

std::string two_columns(int page) {
  std::string out = "BT /F1 9 Tf 11 TL";
  for (const int x : {40, 320}) {
    out += " 1 0 0 1 " + std::to_string(x) + " 750 Tm";
    for (int line = 0; line < 60; ++line)
      out += " (Line " + std::to_string(line) + " of page " + std::to_string(page) +
             ", full of words that wrap in columns.) '";
  }
  return out + " ET";
}

std::string text1000() {
  std::vector<std::string> objects{
      "<< /Type /Catalog /Pages 2 0 R >>", "",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  std::string kids;
  for (int i = 0; i < PAGES; ++i) {
    const int page = 4 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
        "<< /F1 3 0 R >> >> /Contents " +
        std::to_string(page + 1) + " 0 R >>");
    const std::string text = two_columns(i + 1);
    objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text +
                      "\nendstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(PAGES) + " >>";
  return folium_testing::write_pdf(objects);
}

void BM_ImposeFourUp(benchmark::State& state) {
  const std::string in = folium_testing::temp_file("text1000.pdf", text1000());
  if (in.empty()) {
    state.SkipWithError("the document could not be written");
    return;
  }
  const std::string out = (std::filesystem::path(in).parent_path() / "sheets.pdf").string();
  const std::string command =
      std::string(PRINT_PROBE_EXE) + " impose " + in + " " + out + " --layout multiple 4";
  for (auto _ : state) {
    if (!folium_testing::run_command(command)) state.SkipWithError("quire_print_probe failed");
  }
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(in).parent_path(), ec);
}
BENCHMARK(BM_ImposeFourUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
