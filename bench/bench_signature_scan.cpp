// Signature photo scans on a 12-megapixel photo (4000 × 3000, shaded paper, a blue
// handwritten zigzag): `detect` over the whole photo, and `scan` of a 1500 × 600 frame at
// 2400 pixels (as when a drag ends) and at 900 (as while dragging). Processor time, best
// of the runs. Budgets: detect 300 ms, scan at 2400 250 ms, scan at 900 60 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench_peers.hpp"
#include "folium/engine/signature_scan.hpp"

namespace {

using namespace folium_engine::signature_scan;

const SignaturePhoto& photo() {
  static const SignaturePhoto p = [] {
    const std::uint32_t w = 4000, h = 3000;
    Rgb rgb{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 3)};
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x)
        std::fill_n(&rgb.pixels[(std::size_t{y} * w + x) * 3], 3,
                    static_cast<std::uint8_t>(226 + 24 * (x + y) / (w + h)));
    for (int x = 1300; x < 2700; ++x) {
      const int phase = x % 60;
      const int y = phase < 30 ? 1700 - 400 * phase / 30 : 1300 + 400 * (phase - 30) / 30;
      for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
          auto* px = &rgb.pixels[(static_cast<std::size_t>(y + dy) * w + static_cast<std::size_t>(x + dx)) * 3];
          px[0] = 25;
          px[1] = 45;
          px[2] = 170;
        }
    }
    return *SignaturePhoto::from_rgb(std::move(rgb));
  }();
  return p;
}

using folium_bench::timed_best_run;

void BM_Detect(benchmark::State& state) {
  timed_best_run(state, [] { benchmark::DoNotOptimize(photo().detect()); });
}
BENCHMARK(BM_Detect)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Scan(benchmark::State& state) {
  const auto size = static_cast<std::uint32_t>(state.range(0));
  timed_best_run(state, [&] {
    auto image = photo().scan(PhotoRect{1250, 1200, 1500, 600}, 50, size);
    if (!image) state.SkipWithError(image.error().message().c_str());
    benchmark::DoNotOptimize(image);
  });
}
BENCHMARK(BM_Scan)->Arg(2400)->Arg(900)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
