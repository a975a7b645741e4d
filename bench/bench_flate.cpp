// Flate decoding through the filter chain against bare zlib inflate on the same data.
// The "speed_vs_zlib" counter of BM_FlateRatio is our throughput divided by zlib's into
// a plain buffer; "speed_vs_zlib_hugepages" divides by zlib's into a huge-page buffer.

#include <benchmark/benchmark.h>
#include <folium/filters/filters.hpp>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include <sys/mman.h>

namespace {

constexpr std::size_t kSize = std::size_t{64} << 20;
constexpr std::size_t kLimit = std::size_t{1} << 30;

struct Data {
  folium_filters::ByteVec plain;
  folium_filters::ByteVec packed;
};

// Content-stream-like text with some binary noise: compresses about 4:1.
const Data& data() {
  static const Data d = [] {
    static const char* words[] = {"BT ", "/F1 ", "12 ",  "Tf ",     "(Hello world) ",
                                  "Tj ", "ET\n", "0.5 ", "re ",     "f\n",
                                  "q ",  "Q\n",  "cm ",  "1 0 0 1 "};
    std::mt19937 rng(42);
    Data out;
    out.plain.reserve(kSize + 32);
    while (out.plain.size() < kSize) {
      const char* w = words[rng() % 14];
      while (*w) out.plain.push_back(static_cast<std::uint8_t>(*w++));
      if (rng() % 4 == 0) {
        const std::string n = std::to_string(rng() % 10000);
        out.plain.insert(out.plain.end(), n.begin(), n.end());
        out.plain.push_back(' ');
      }
    }
    out.plain.resize(kSize);
    out.packed = folium_filters::encode_flate(out.plain);
    return out;
  }();
  return d;
}

const folium_filters::Chain kFlate{{folium_filters::Filter::Kind::Flate, {}}};

std::size_t folium_once() {
  auto r = folium_filters::decode(kFlate, data().packed, kLimit);
  if (!r || r->size() != kSize) std::abort();
  return r->size();
}

// What a caller that knows the decoded size gets from zlib alone: one call into a
// buffer of exactly the right size. With `huge`, the buffer is advised onto huge pages
// as our decoder does for large outputs, which isolates the cost of not knowing the size.
std::size_t zlib_once(bool huge = false) {
  folium_filters::ByteVec out;
  out.reserve(kSize);
  if (huge) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(out.data());
    const std::uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t to = (begin + kSize) & ~(kHuge - 1);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  }
  out.resize(kSize);
  z_stream zs{};
  inflateInit(&zs);
  zs.next_in = const_cast<Bytef*>(data().packed.data());
  zs.avail_in = static_cast<uInt>(data().packed.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&zs, Z_FINISH);
  inflateEnd(&zs);
  if (rc != Z_STREAM_END || zs.total_out != kSize) std::abort();
  benchmark::DoNotOptimize(out.data());
  return out.size();
}

void BM_FoliumFlate(benchmark::State& state) {
  data();
  for (auto _ : state) benchmark::DoNotOptimize(folium_once());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_ZlibInflate(benchmark::State& state) {
  data();
  for (auto _ : state) benchmark::DoNotOptimize(zlib_once());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_FlateRatio(benchmark::State& state) {
  data();
  using Clock = std::chrono::steady_clock;
  double ours = 0;
  double plain = 0;
  double huge = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(folium_once());
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(zlib_once(false));
    auto t2 = Clock::now();
    benchmark::DoNotOptimize(zlib_once(true));
    auto t3 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    plain += std::chrono::duration<double>(t2 - t1).count();
    huge += std::chrono::duration<double>(t3 - t2).count();
  }
  state.counters["speed_vs_zlib"] = ours > 0 ? plain / ours : 0;
  state.counters["speed_vs_zlib_hugepages"] = ours > 0 ? huge / ours : 0;
}

}  // namespace

BENCHMARK(BM_FoliumFlate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlateRatio)->Unit(benchmark::kMillisecond)->Iterations(8);

BENCHMARK_MAIN();
