// Wrapped text: breaking a 400-character Arabic paragraph into lines on a cache miss
// (every word and character measured with full text layouts) and the cached hit, and
// cutting a 160-character line to a width.
#include <benchmark/benchmark.h>

#include <string>

#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using namespace folium_ui;

std::string arabic_paragraph() {
  const std::string word = "\u0645\u0631\u062d\u0628\u0627";  // five letters
  std::string text;
  while (true) {
    std::string next = text + (text.empty() ? "" : " ") + word;
    if (next.size() / 2 > 400) break;  // two bytes per letter
    text = next;
  }
  return text;
}

struct Fixture {
  loom_ui::gui::Harness h;
  theme::FontId font{"proportional", 13};
  Fixture() {
    theme::prepare_fonts(h.ctx(), 1.0f);
    h.frame(0, nullptr);
    theme::prepare_fonts(h.ctx(), 1.0f);
    h.ctx().begin_frame(0.01, {800, 600});
  }
  ~Fixture() { h.ctx().end_frame(); }
  bidi::Measure measure() {
    return [this](std::string_view s) { return widgets::text_width(h.ctx(), s, font); };
  }
};

void BM_WrappedLinesMiss(benchmark::State& state) {
  Fixture f;
  const std::string text = arabic_paragraph();
  auto m = f.measure();
  for (auto _ : state) benchmark::DoNotOptimize(bidi::wrapped_lines(text, m, 240, false));
}
BENCHMARK(BM_WrappedLinesMiss);

void BM_WrappedLinesHit(benchmark::State& state) {
  Fixture f;
  const std::string text = arabic_paragraph();
  auto m = f.measure();
  widgets::WrapCache cache;
  cache.lines(text, f.font, 240, 1, false, m);
  for (auto _ : state) benchmark::DoNotOptimize(cache.lines(text, f.font, 240, 1, false, m));
  state.counters["misses"] = static_cast<double>(cache.misses);
}
BENCHMARK(BM_WrappedLinesHit);

void BM_PaintLeft160(benchmark::State& state) {
  Fixture f;
  const std::string text(200, 'm');
  for (auto _ : state) benchmark::DoNotOptimize(widgets::left_text(f.h.ctx(), text, f.font, 300));
}
BENCHMARK(BM_PaintLeft160);

}  // namespace

BENCHMARK_MAIN();
