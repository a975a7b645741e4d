// The frame's cost of crash recovery and the change watch: the autosave step of a
// frame while a 100 MB modified document is copied (the disk work is the worker's), and
// the logic of an idle frame with 20 open documents, the watcher and autosave real.
// The counter max_ms is the slowest frame seen; frames_over_1ms counts the idle frames
// past a millisecond.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "loom/ui/gui/harness.hpp"
#include "bench_clock.hpp"

namespace {

std::string pdf_with_stream(std::size_t stream_bytes) {
  return folium_testing::write_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                                    "<< /Length " + std::to_string(stream_bytes) + " >>\nstream\n" +
                                        std::string(stream_bytes, 'x') + "\nendstream"});
}

void BM_AutosaveFrameWithLargeDocument(benchmark::State& state) {
  folium_testing::TempDir dir;
  folium_testing::write_file(dir / "big.pdf", pdf_with_stream(100u << 20));
  auto app = folium_ui::FoliumApp::create();
  folium_ui::document_files_of(*app).recovery().enable(folium_ui::recovery::RecoveryStore(dir / "Recovery"));
  opener_of(*app).open_path((dir / "big.pdf").string());
  const auto id = app->tabs.at(0)->view.doc;
  double now = 0;
  double slowest = 0;
  for (auto _ : state) {
    auto* doc = app->session.get_mut(id);
    doc->modified = true;
    ++doc->generation;
    now += 61;  // every frame here is an autosave frame
    const auto start = std::chrono::steady_clock::now();
    folium_ui::document_files_of(*app).recovery().autosave_step(now);
    slowest = std::max(slowest, folium_bench::ms_since(start));
    state.PauseTiming();
    (void)folium_ui::document_files_of(*app).recovery().worker->drain(60);
    state.ResumeTiming();
  }
  state.counters["max_ms"] = slowest;
}
BENCHMARK(BM_AutosaveFrameWithLargeDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdleLogicTwentyDocuments(benchmark::State& state) {
  folium_testing::TempDir dir;
  loom_ui::gui::Harness h({1440, 920});
  auto app = folium_ui::FoliumApp::create();
  folium_ui::document_files_of(*app).recovery().enable(folium_ui::recovery::RecoveryStore(dir / "Recovery"));
  const std::string body = pdf_with_stream(64 * 1024);
  for (int i = 0; i < 20; ++i) {
    const auto path = dir / ("d" + std::to_string(i) + ".pdf");
    folium_testing::write_file(path, body);
    opener_of(*app).open_path(path.string());
  }
  double now = 0;
  double slowest = 0;
  std::size_t over_1ms = 0;
  auto frame = [&] {
    h.frame(now += 0.016, [&](loom_ui::gui::Ui& ui) {
      const auto start = std::chrono::steady_clock::now();
      app->logic(ui.ctx());
      const double took = folium_bench::ms_since(start);
      slowest = std::max(slowest, took);
      if (took > 1.0) ++over_1ms;
    });
  };
  frame();  // the watcher thread starts here
  slowest = 0;
  over_1ms = 0;
  for (auto _ : state) frame();
  state.counters["max_ms"] = slowest;
  // Frames over a millisecond; on a busy machine a few are the scheduler's, not ours.
  state.counters["frames_over_1ms"] = static_cast<double>(over_1ms);
}
BENCHMARK(BM_IdleLogicTwentyDocuments)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
