// The control channel's answers that do real work on the UI thread: the state snapshot
// with twenty open tabs (target: under 1 ms) and the screenshot answer of a 1920 × 1080
// window image, cropped, made straight-alpha, encoded as PNG and Base64 (target: under
// 80 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/control/host.hpp"

namespace {

void BM_StateWithTwentyTabs(benchmark::State& state) {
  auto app = folium_ui::FoliumApp::create();
  for (int i = 0; i < 20; ++i)
    (void)app->open_bytes_with_focus("doc" + std::to_string(i) + ".pdf", std::nullopt,
                                     folium_testing::blank_pdf_bytes(10), true);
  folium_ui::control::Host host(*app);
  std::size_t members = 0;
  for (auto _ : state) {
    nlohmann::json snapshot = host.state();
    members = snapshot["documents"].size();
    benchmark::DoNotOptimize(snapshot);
  }
  state.counters["documents"] = static_cast<double>(members);
}
BENCHMARK(BM_StateWithTwentyTabs)->Unit(benchmark::kMicrosecond);

void BM_ScreenshotAnswer1920x1080(benchmark::State& state) {
  loom_ui::gui::Image image{1920, 1080, std::vector<std::uint8_t>(1920 * 1080 * 4)};
  // A window-like picture: flat areas with some translucent and varied pixels.
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    const std::size_t p = i / 4, x = p % 1920, y = p / 1920;
    const bool page = x > 400 && x < 1500 && y > 60;
    image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] =
        page ? static_cast<std::uint8_t>((x * y) % 7 == 0 ? 20 : 250) : 40;
    image.rgba[i + 3] = (x + y) % 97 == 0 ? 128 : 255;
  }
  std::size_t text = 0;
  for (auto _ : state) {
    auto answer = folium_ui::control::screenshot_answer(image, std::nullopt, 1.0f);
    text = (*answer)["png_base64"].get_ref<const std::string&>().size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["base64_bytes"] = static_cast<double>(text);
}
BENCHMARK(BM_ScreenshotAnswer1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
