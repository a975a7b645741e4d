// Signing a document as a whole process against saving it: `quire_sign_probe sign` of the
// 100 pages of two-column text that `bench/make_fixtures.py` writes (made here the same
// way) as one incremental update, beside `quire_sign_probe save`, which changes the title and
// saves incrementally. The runs alternate; target: the median ratio sign / save at most 1.5
// (the counter sign_over_save).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "folium/testing/bench_tools.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

constexpr int PAGES = 100;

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

std::string text100() {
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

double median(std::vector<double> v) {
  std::ranges::sort(v);
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_SignAgainstSave(benchmark::State& state) {
  const std::string in = folium_testing::temp_file("text100.pdf", text100());
  if (in.empty()) {
    state.SkipWithError("the document could not be written");
    return;
  }
  const std::filesystem::path dir = std::filesystem::path(in).parent_path();
  const std::string exe = SIGN_PROBE_EXE;
  const std::string p12 = (dir / "id.p12").string();
  if (!folium_testing::run_command(exe + " newid " + p12 + " secret1 Bench rsa2048")) {
    state.SkipWithError("the digital ID could not be made");
    return;
  }
  const std::string sign = exe + " sign " + in + " " + (dir / "signed.pdf").string() + " " + p12 +
                           " secret1 --page 1 --rect 50,50,250,100 --reason Approved";
  const std::string save = exe + " save " + in + " " + (dir / "saved.pdf").string();
  std::vector<double> signing, saving, ratios;
  for (auto _ : state) {
    auto s = folium_testing::run_command(sign);
    auto p = folium_testing::run_command(save);
    if (!s || !p) {
      state.SkipWithError("quire_sign_probe failed");
      break;
    }
    signing.push_back(s->seconds);
    saving.push_back(p->seconds);
    ratios.push_back(s->seconds / p->seconds);
  }
  state.counters["sign_ms"] = median(signing) * 1000;
  state.counters["save_ms"] = median(saving) * 1000;
  state.counters["sign_over_save"] = median(ratios);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SignAgainstSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
