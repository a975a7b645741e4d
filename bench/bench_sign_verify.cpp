// One signature verification each for RSA-2048 (PKCS #1 v1.5), P-256 and brainpoolP512r1,
// over keys and signatures that openssl makes at the start. Budget: brainpoolP512r1, on our
// own arithmetic, under 40 ms; the others under 1 ms each.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "folium/sign/der.hpp"
#include "folium/sign/keys.hpp"
#include "folium/testing/bench_tools.hpp"

namespace {

namespace keys = folium_sign::keys;
using keys::Bytes;

// All that one verification needs, held in memory. It keeps the digest and not the message, so
// hashing stays out of the timed call.
struct Case {
  keys::PublicKey key;
  keys::Scheme scheme;
  keys::DigestAlg alg;
  Bytes digest;
  Bytes signature;
};

// The empty braces stand for a default istreambuf_iterator, which marks the end of the stream. A
// file that cannot be opened gives no bytes.
Bytes read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The key and a signature made by openssl, or nothing when openssl is missing.
std::optional<Case> made(const std::string& keygen, keys::Scheme scheme) {
  // The message is written to a file named m, and the directory it lands in also takes the key,
  // the public key and the signature.
  const std::string dir = std::filesystem::path(folium_testing::temp_file("m", "to be signed"))
                              .parent_path()
                              .string();
  // Has to come before any path is built: with an empty directory the key's path would be
  // "/k.pem", at the root of the file system.
  if (dir.empty()) return std::nullopt;
  const std::string key = dir + "/k.pem";
  const std::string sig = dir + "/s";
  // The order matters, as the second and third commands read the key the first one writes; &&
  // stops at the first that fails.
  const bool ok =
      folium_testing::run_command("openssl genpkey " + keygen + " -out " + key + " 2>/dev/null") &&
      folium_testing::run_command("openssl pkey -in " + key + " -pubout -outform DER -out " + dir +
                                  "/pub.der") &&
      folium_testing::run_command("openssl dgst -sha256 -sign " + key + " -out " + sig + " " + dir +
                                  "/m");
  std::optional<Case> out;
  if (ok) {
    const Bytes spki = read(dir + "/pub.der");
    auto tlv = folium_sign::der::Tlv::only(spki, false);
    // A parse error is passed on in the type `from_spki` returns, so the one test of `k` below
    // covers both steps.
    auto k = tlv ? keys::PublicKey::from_spki(*tlv) : std::unexpected(tlv.error());
    // Has to be SHA-256 over the same file m that openssl signed with -sha256, or the signature
    // would not match.
    auto d = keys::digest(keys::DigestAlg::Sha256, {read(dir + "/m")});
    if (k && d) out = Case{*k, scheme, keys::DigestAlg::Sha256, *d, read(sig)};
  }
  // Reached after a failed command too, so the private key does not stay on disk. The case is
  // already in memory by then.
  std::filesystem::remove_all(dir);
  return out;
}

const std::map<std::string, Case>& cases() {
  // Built once, on the first call, which makes all three keys before the first benchmark's timed
  // loop. A key that openssl could not make is left out of the map, so only the benchmark of that
  // name is skipped.
  static const std::map<std::string, Case> all = [] {
    std::map<std::string, Case> m;
    // The names are what `verify` looks up, so they have to match the strings the benchmarks pass.
    const std::vector<std::pair<std::string, std::pair<std::string, keys::Scheme>>> specs = {
        {"rsa2048", {"-algorithm RSA -pkeyopt rsa_keygen_bits:2048", keys::Scheme::rsa_pkcs1()}},
        {"p256", {"-algorithm EC -pkeyopt ec_paramgen_curve:P-256", keys::Scheme::ecdsa()}},
        {"brainpoolP512r1",
         {"-algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP512r1", keys::Scheme::ecdsa()}},
    };
    for (const auto& [name, spec] : specs)
      if (auto c = made(spec.first, spec.second)) m.emplace(name, *c);
    return m;
  }();
  return all;
}

void verify(benchmark::State& state, const std::string& name) {
  const auto it = cases().find(name);
  if (it == cases().end()) {
    state.SkipWithError("openssl could not make the key");
    return;
  }
  const Case& c = it->second;
  for (auto _ : state) {
    keys::Notes notes;
    auto v = c.key.verify_noting(c.scheme, c.alg, c.digest, c.signature, notes);
    // Two ways to fail: no result because of an error, or a result of false. Either ends the
    // benchmark, so a refused signature never counts as a time.
    if (!v || !*v) {
      state.SkipWithError("the signature did not verify");
      return;
    }
    benchmark::DoNotOptimize(v);
  }
}

void BM_VerifyRsa2048(benchmark::State& state) { verify(state, "rsa2048"); }
void BM_VerifyP256(benchmark::State& state) { verify(state, "p256"); }
void BM_VerifyBrainpoolP512r1(benchmark::State& state) { verify(state, "brainpoolP512r1"); }

BENCHMARK(BM_VerifyRsa2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VerifyP256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VerifyBrainpoolP512r1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
