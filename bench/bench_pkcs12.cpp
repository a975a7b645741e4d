// Opening and writing a digital-ID file as the program writes it (PBES2 with 2048 PBKDF2
// iterations for the certificates and the key, a 2048-iteration HMAC-SHA256 MAC), for a P-256
// identity made at the start. Budget: opening under 30 ms, writing under 40 ms.

#include <benchmark/benchmark.h>

#include <optional>

#include "folium/sign/keys.hpp"
#include "folium/sign/pkcs12.hpp"
#include "folium/sign/x509.hpp"

namespace {

namespace keys = folium_sign::keys;
namespace pkcs12 = folium_sign::pkcs12;
namespace x509 = folium_sign::x509;

const std::optional<pkcs12::DigitalId>& identity() {
  static const std::optional<pkcs12::DigitalId> id = []() -> std::optional<pkcs12::DigitalId> {
    auto key = keys::PrivateKey::generate_p256();
    if (!key) return std::nullopt;
    const std::uint8_t serial[] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto cert = x509::Certificate::self_signed(x509::Name::build("Bench", "", "", "", "BR"), *key,
                                               {2026, 1, 1, 0, 0, 0}, 5, serial);
    if (!cert) return std::nullopt;
    return pkcs12::DigitalId{*key, *cert, {}, "Bench"};
  }();
  return id;
}

void open_file(benchmark::State& state) {
  if (!identity()) {
    state.SkipWithError("no identity");
    return;
  }
  const auto file = pkcs12::write(*identity(), "a password");
  if (!file) {
    state.SkipWithError("not written");
    return;
  }
  for (auto _ : state) {
    auto id = pkcs12::open(*file, "a password");
    benchmark::DoNotOptimize(id);
  }
}

void write_file(benchmark::State& state) {
  if (!identity()) {
    state.SkipWithError("no identity");
    return;
  }
  for (auto _ : state) {
    auto file = pkcs12::write(*identity(), "a password");
    benchmark::DoNotOptimize(file);
  }
}

}  // namespace

BENCHMARK(open_file)->Unit(benchmark::kMillisecond);
BENCHMARK(write_file)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
