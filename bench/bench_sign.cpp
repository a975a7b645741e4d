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
#include "two_columns.hpp"

namespace {

constexpr int PAGES = 100;

double median(std::vector<double> v) {
  std::ranges::sort(v);
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_SignAgainstSave(benchmark::State& state) {
  const std::string in =
      folium_testing::temp_file("text100.pdf", bench_pages::two_column_pdf(PAGES));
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
