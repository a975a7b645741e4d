// "Edit text & images" over a page of 200 paragraphs: the processor time of our own thread
// for one whole frame of the window (frame logic and drawing, headless) with the tool on and
// the page's blocks read once, the pointer moving over them (target: under 1 ms of our CPU
// for the tool, the frame without the tool given beside it), and with the line editor open
// over one paragraph and the page drawn without that paragraph behind it (under 2 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench_peers.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/edit_text/edit_view.hpp"
#include "folium/ui/edit_text/line_editor.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace {

using folium_bench::thread_seconds;

// Five columns of forty short lines, each line a paragraph of its own (the rows are further
// apart than a paragraph's leading).
std::vector<std::uint8_t> two_hundred_paragraphs() {
  std::string content = "BT /F1 7 Tf";
  for (int column = 0; column < 5; ++column)
    for (int row = 0; row < 40; ++row)
      content += " 1 0 0 1 " + std::to_string(30 + column * 115) + " " +
                 std::to_string(760 - row * 18) + " Tm (Item " + std::to_string(column * 40 + row) +
                 " of the list) Tj";
  content += " ET";
  const std::string pdf = folium_testing::helvetica_page_pdf(content);
  return {pdf.begin(), pdf.end()};
}

struct Window {
  loom_ui::gui::Harness h{{1440, 1000}};
  std::unique_ptr<folium_ui::FoliumApp> app = folium_ui::FoliumApp::create();
  double now = 1;

  Window() {
    app->prefs.language = "en";
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    (void)opener_of(*app).open_bytes_with_focus("list.pdf", std::nullopt, two_hundred_paragraphs(), true);
  }
  folium_ui::canvas::DocView& view() { return app->tabs[*app->active_tab]->view; }
  folium_ui::edit_text_ui::EditView& edit() { return folium_ui::edit_view_of(*app, view().doc); }
  // One frame; the processor time of this thread it took.
  double frame(loom_ui::gui::Vec2 pointer) {
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    h.move(pointer);
    double spent = 0;
    h.frame(now += 0.016, [&](loom_ui::gui::Ui& ui) {
      const double t0 = thread_seconds();
      app->logic(ui.ctx());
      app->ui(ui.ctx());
      spent = thread_seconds() - t0;
    });
    return spent;
  }
  // Frames until the pages are drawn and nothing more is asked for.
  void settle() {
    for (int i = 0; i < 60; ++i) (void)frame({700, 500});
  }
};

// The pointer sweeps the page in a zigzag so that it passes over many blocks.
loom_ui::gui::Vec2 sweep(std::size_t i) {
  const float x = 300 + static_cast<float>((i * 37) % 800);
  const float y = 150 + static_cast<float>((i * 53) % 700);
  return {x, y};
}

void measure(benchmark::State& state, Window& w) {
  std::vector<double> frames;
  std::size_t i = 0;
  for (auto _ : state) {
    const double took = w.frame(sweep(i++));
    frames.push_back(took);
    state.SetIterationTime(took);
  }
  std::ranges::sort(frames);
  if (!frames.empty()) {
    state.counters["median_ms"] = frames[frames.size() / 2] * 1e3;
    state.counters["p90_ms"] = frames[frames.size() * 9 / 10] * 1e3;
  }
}

void BM_FrameWithoutTheTool(benchmark::State& state) {
  Window w;
  w.settle();
  measure(state, w);
}
BENCHMARK(BM_FrameWithoutTheTool)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_FrameWithTheToolOverTheBlocks(benchmark::State& state) {
  Window w;
  (void)w.app->execute("edit.edit_text");
  w.settle();
  std::size_t blocks = 0;
  for (const auto& [page, cached] : w.edit().text_blocks.cache) blocks += cached.second.size();
  state.counters["blocks"] = static_cast<double>(blocks);
  measure(state, w);
}
BENCHMARK(BM_FrameWithTheToolOverTheBlocks)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_FrameWithTheEditorOpen(benchmark::State& state) {
  Window w;
  (void)w.app->execute("edit.edit_text");
  w.settle();
  const auto* doc = w.app->session.get(w.view().doc);
  const auto blocks = doc->text_blocks(0);
  if (blocks.empty()) {
    state.SkipWithError("the page has no paragraphs");
    return;
  }
  w.edit().line_editor = folium_ui::edit_text_ui::open_editor(
      0, 0, blocks[0], doc->text_lines(0), {{100, 100, 200, 116}, 800, 800}, {});
  w.settle();
  state.counters["background_shown"] = w.edit().text_background.texture ? 1 : 0;
  measure(state, w);
}
BENCHMARK(BM_FrameWithTheEditorOpen)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
