// Listing the signatures of a file signed 20 times, each signature an incremental update of
// the last (P-256, trusted): cold with a new digest cache, and warm, the second listing over
// the same cache. Processor time, best of the runs. Budgets: cold 400 ms, warm 40 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_peers.hpp"
#include "folium/cos/document.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/testing/pdf_writer.hpp"

namespace {

namespace pdf = folium_sign::pdf;
using folium_cos::document::Document;

struct Signed {
  folium_cos::bytes::Buffer bytes;
  pdf::TrustStore trust;
};

const Signed& signed_file() {
  static const Signed s = [] {
    auto key = *folium_sign::keys::PrivateKey::generate_p256();
    auto cert = *folium_sign::x509::Certificate::self_signed(
        folium_sign::x509::Name::build("Bench Signer", "", "", "", ""), key,
        folium_sign::der::Time::from_unix(1700000000), 5, std::vector<std::uint8_t>{1});
    const folium_sign::pkcs12::DigitalId id{key, cert, {}, "Bench Signer"};
    auto bytes = folium_testing::blank_pdf_bytes();
    for (int i = 0; i < 20; ++i) {
      auto doc = *Document::open(folium_cos::bytes::make_buffer(bytes));
      pdf::SignOptions o;
      o.date = "D:20240315143000Z";
      bytes = *pdf::sign(doc, id, o);
    }
    return Signed{folium_cos::bytes::make_buffer(std::move(bytes)), {{cert}}};
  }();
  return s;
}

using folium_bench::timed_best_run;

void list_once(pdf::DigestCache& cache, benchmark::State& state) {
  const auto& s = signed_file();
  auto doc = Document::open(s.bytes);
  auto listed = pdf::list_signatures(*doc, s.bytes, s.trust, cache, 1'720'000'000);
  if (!listed || listed->size() != 20 ||
      listed->back().verdict != pdf::SignatureInfo::Valid)
    state.SkipWithError("the signatures do not list valid");
  benchmark::DoNotOptimize(listed);
}

void BM_ListCold(benchmark::State& state) {
  timed_best_run(state, [&] {
    pdf::DigestCache cache;
    list_once(cache, state);
  });
}
BENCHMARK(BM_ListCold)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ListWarm(benchmark::State& state) {
  pdf::DigestCache cache;
  list_once(cache, state);
  timed_best_run(state, [&] { list_once(cache, state); });
}
BENCHMARK(BM_ListWarm)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
