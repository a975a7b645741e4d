// The line editor's layout of a 40-line paragraph with a span per line in four looks, as
// the overlay asks for it every frame while the user types: the first layout (every
// section measured and fitted, the cache cold) and the frames after it, which find the
// galleys in the cache and only move the rows onto the source baselines. The targets are
// under 8 ms for the first and under 1 ms for each frame after it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_peers.hpp"
#include "folium/ui/edit_text/line_editor.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using folium_bench::thread_seconds;
using namespace folium_ui::edit_text_ui;

LineEditor forty_lines() {
  std::vector<TextLine> lines;
  TextBlock block;
  block.base_font = "Helvetica";
  block.size = 10;
  block.bbox = {72, 700 - 39 * 12 - 2, 540, 710};
  const char* fonts[] = {"Helvetica", "Times-Bold", "Courier", "Arial-ItalicMT"};
  for (std::size_t i = 0; i < 40; ++i) {
    TextLine l;
    l.text = "Line " + std::to_string(i) + " of a paragraph that the user is retyping in place";
    l.font = "F" + std::to_string(i % 4);
    l.base_font = fonts[i % 4];
    l.baseline = 700 - static_cast<double>(i) * 12;
    l.bbox = {72, l.baseline - 2, 72 + 4.4 * static_cast<double>(l.text.size()), l.baseline + 8};
    l.size = 10;
    if (i > 0) block.text += ' ';
    const std::size_t start = block.text.size();
    block.text += l.text;
    block.spans.push_back({start, block.text.size(), i});
    block.lines.push_back(i);
    block.rows.push_back({i});
    lines.push_back(std::move(l));
  }
  LineEditor e = open_editor(0, 0, block, std::move(lines), {{72, 80, 540 * 1.5f, 80 + 480 * 1.5f}, 900, 1200}, {});
  e.text += " and more";  // changed: the rows wrap at the box
  return e;
}

void BM_LineEditorLayout(benchmark::State& state) {
  const LineEditor editor = forty_lines();
  double first = 0, slowest = 0, total = 0;
  std::size_t frames = 0, rows = 0, glyphs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    loom_ui::gui::Harness h({1200, 1100});
    double now = 0;
    for (int k = 0; k < 2; ++k) {
      folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
      h.frame(now += 0.016, [&](loom_ui::gui::Ui&) {
        (void)folium_ui::theme::interface_fonts(h.ctx()).font({"proportional", 24});
        (void)folium_ui::theme::interface_fonts(h.ctx()).font({"semibold", 24});
        (void)folium_ui::theme::interface_fonts(h.ctx()).font({"monospace", 24});
        (void)folium_ui::theme::interface_fonts(h.ctx()).font({"italic", 24});
      });
    }
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    state.ResumeTiming();
    for (int f = 0; f < 20; ++f) {
      h.frame(now += 0.016, [&](loom_ui::gui::Ui&) {
        const double t0 = thread_seconds();
        const auto galley = editor_galley(h.ctx(), editor, editor.text, 1.5f, 702);
        const double took = thread_seconds() - t0;
        rows = galley->rows.size();
        glyphs = 0;
        for (const auto& row : galley->rows) glyphs += row.glyphs.size();
        if (f == 0) {
          first = std::max(first, took);
        } else {
          slowest = std::max(slowest, took);
          total += took;
          ++frames;
        }
      });
    }
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["glyphs"] = static_cast<double>(glyphs);
  state.counters["first_layout_ms"] = first * 1e3;
  state.counters["slowest_cached_frame_ms"] = slowest * 1e3;
  state.counters["mean_cached_frame_ms"] = frames ? total / static_cast<double>(frames) * 1e3 : 0;
}
BENCHMARK(BM_LineEditorLayout)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
