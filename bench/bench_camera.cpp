// Camera pages on a 12-megapixel photo (4000 × 3000, a light sheet in perspective on a dark
// noisy table): `detect_document` on the picture's pixels; the corners of a page holding that
// photo as a JPEG (drawn at about 1200 pixels, then detected); and the page made into a scan
// at Colour, strength 50 (drawn at the photo's resolution, straightened, cleaned, encoded and
// put in place of the page), each run undone untimed. Budgets: detect_document 80 ms
// (processor time), detect_corners 500 ms, the enhancement 3 s (wall time) and 600 MiB more
// resident memory at its peak than before it (peak_rss_mib, the kernel's high-water mark
// reset before the run).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "bench_peers.hpp"
#include "folium/engine/camera.hpp"
#include "folium/engine/creating.hpp"
#include "folium/engine/image_codecs.hpp"
#include "folium/engine/session.hpp"

namespace bench_camera {

using folium_geom::perspective::Point;
using folium_geom::perspective::Quad;

constexpr std::uint32_t kW = 4000, kH = 3000;
const Quad kPaper{{{600, 300}, {3400, 420}, {3250, 2750}, {700, 2600}}};

bool on_paper(double x, double y) {
  bool positive = false, negative = false;
  for (std::size_t i = 0; i < 4; ++i) {
    const Point a = kPaper[i], b = kPaper[(i + 1) % 4];
    const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    positive = positive || cross > 0;
    negative = negative || cross < 0;
  }
  return !(positive && negative);
}

const std::vector<std::uint8_t>& photo_rgb() {
  static const std::vector<std::uint8_t> rgb = [] {
    std::vector<std::uint8_t> out(std::size_t{kW} * kH * 3);
    std::uint32_t state = 5;
    for (std::uint32_t y = 0; y < kH; ++y)
      for (std::uint32_t x = 0; x < kW; ++x) {
        state = state * 1664525u + 1013904223u;
        const int noise = static_cast<int>((state >> 24) % 41) - 20;
        const int grey = on_paper(x + 0.5, y + 0.5) ? 228 + noise / 5 : 45 + noise;
        std::fill_n(&out[(std::size_t{y} * kW + x) * 3], 3, static_cast<std::uint8_t>(grey));
      }
    return out;
  }();
  return rgb;
}

const std::vector<std::uint8_t>& photo_rgba() {
  static const std::vector<std::uint8_t> rgba = [] {
    const auto& rgb = photo_rgb();
    std::vector<std::uint8_t> out(std::size_t{kW} * kH * 4, 255);
    for (std::size_t i = 0; i < std::size_t{kW} * kH; ++i) std::copy_n(&rgb[i * 3], 3, &out[i * 4]);
    return out;
  }();
  return rgba;
}

// A session holding one page of the photo as a JPEG at 300 dpi (960 × 720 points).
struct PhotoPage {
  folium_engine::Session session;
  folium_engine::DocId id;
};

PhotoPage& photo_page() {
  static PhotoPage page = [] {
    PhotoPage p;
    folium_engine::codecs::Raster raster{kW, kH, 3, photo_rgb()};
    auto jpeg = folium_engine::codecs::encode_jpeg(raster, 90, std::nullopt);
    auto pdf = folium_engine::create_from_images(p.session.new_files(), {{"photo.jpg", std::move(*jpeg)}}, 300);
    p.id = *p.session.open("photo.pdf", std::nullopt, *pdf, std::nullopt);
    return p;
  }();
  return page;
}

// The kernel's resident-memory figures of this process, in KiB.
long status_kib(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return 0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_DetectDocument(benchmark::State& state) {
  const auto& rgba = photo_rgba();
  folium_bench::timed_best_run(state, [&] {
    auto found = folium_engine::camera_edges::detect_document(rgba, kW, kH);
    if (!found) state.SkipWithError("no corners");
    benchmark::DoNotOptimize(found);
  });
}
BENCHMARK(BM_DetectDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DetectCorners(benchmark::State& state) {
  auto& page = photo_page();
  folium_bench::timed_best_run(state, [&] {
    auto found = folium_engine::camera::detect_corners(page.session, page.id, 0);
    if (!found) state.SkipWithError("no corners");
    benchmark::DoNotOptimize(found);
  });
}
BENCHMARK(BM_DetectCorners)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_EnhanceColour(benchmark::State& state) {
  auto& page = photo_page();
  Quad corners{};
  for (std::size_t i = 0; i < 4; ++i) corners[i] = {kPaper[i].x * 72 / 300, (kH - kPaper[i].y) * 72 / 300};
  double best = 1e30;
  long peak = 0;
  for (auto _ : state) {
    const long before = status_kib("VmRSS");
    reset_peak();
    const auto start = std::chrono::steady_clock::now();
    auto done = folium_engine::camera::enhance_camera_page_at(page.session, page.id, 0, corners,
                                                              folium_engine::camera::ScanLevel::Colour, 50);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, status_kib("VmHWM") - before);
    if (!done) {
      state.SkipWithError(done.error().message().c_str());
      break;
    }
    best = std::min(best, seconds);
    state.PauseTiming();
    (void)page.session.undo(page.id);
    state.ResumeTiming();
  }
  state.counters["wall_ms"] = best * 1000;
  state.counters["peak_rss_mib"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_EnhanceColour)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bench_camera

BENCHMARK_MAIN();
