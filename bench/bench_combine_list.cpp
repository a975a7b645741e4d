// The combine workspace's list: one headless frame of the list view with 1,000 files
// (target: under 2 ms of CPU), staging 1,000 one-page PDFs through conversion and
// assessment (target: under 2 s), and 100 undo steps over those 1,000 files, whose bytes
// must be held once (target: the memory in use under 1.2 times the files' bytes).
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/combine/page.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "loom/ui/gui/harness.hpp"
#include "memory_in_use.hpp"

namespace {

using folium_ui::combine_ui::Incoming;

// 1,000 one-page PDFs, each a little different so that none is flagged as a repeat.
std::vector<Incoming> thousand_pdfs(std::size_t padding = 0) {
  std::vector<Incoming> files;
  for (int i = 0; i < 1000; ++i) {
    std::string text = folium_testing::blank_pdf(1, "/Lang (" + std::to_string(i) + ")");
    text += "%" + std::string(padding, 'p') + "\n";
    files.push_back(Incoming{"scan " + std::to_string(i) + ".pdf", folium_testing::buffer_of(text),
                             std::nullopt, std::nullopt});
  }
  return files;
}

void BM_CombineListFrame(benchmark::State& state) {
  loom_ui::gui::Harness h({1600, 1000});
  folium_ui::icons::install_decoder(h.ctx());
  auto app = folium_ui::FoliumApp::create();
  app->ctx = &h.ctx();
  combine_of(*app).view = true;
  combine_of(*app).stage_with(thousand_pdfs());
  double now = 0;
  const auto frame = [&] {
    now += 0.016;
    h.frame(now, [&](loom_ui::gui::Ui& ui) { combine_of(*app).page(ui); });
  };
  for (int i = 0; i < 3; ++i) {
    folium_ui::theme::prepare_fonts(h.ctx(), 1.0f);
    frame();
  }
  for (auto _ : state) frame();
  state.counters["files"] = static_cast<double>(combine_of(*app).files.size());
}
BENCHMARK(BM_CombineListFrame)->Unit(benchmark::kMillisecond);

void BM_StageThousandPdfs(benchmark::State& state) {
  const auto files = thousand_pdfs();
  for (auto _ : state) {
    auto app = folium_ui::FoliumApp::create();
    combine_of(*app).stage_with(files);
    benchmark::DoNotOptimize(combine_of(*app).files.size());
    std::size_t problems = 0, pages = 0;
    for (const auto& f : combine_of(*app).files) {
      problems += f.problem ? 1 : 0;
      pages += f.page_count;
    }
    state.counters["problems"] = static_cast<double>(problems);
    state.counters["pages"] = static_cast<double>(pages);
  }
}
BENCHMARK(BM_StageThousandPdfs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HundredUndoStepsHoldBytesOnce(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto app = folium_ui::FoliumApp::create();
    // Files of scan-like size (the argument, in KB). Each step changes one file: a snapshot
    // then costs a pointer per file and a copy of the record that changed.
    auto files = thousand_pdfs(static_cast<std::size_t>(state.range(0)) * 1024);
    std::int64_t bytes = 0;
    for (const auto& f : files) bytes += static_cast<std::int64_t>(f.bytes->size());
    const std::int64_t before = folium_bench_memory::live.load() - bytes;
    combine_of(*app).stage_with(std::move(files));
    state.ResumeTiming();
    for (int step = 0; step < 100; ++step) {
      combine_of(*app).record();
      combine_of(*app).files[static_cast<std::size_t>(step)].range = "1";
    }
    state.PauseTiming();
    const std::int64_t held = folium_bench_memory::live.load() - before;
    // The bytes every snapshot and the list reach, each buffer counted once.
    std::set<const void*> seen;
    std::int64_t reached = 0;
    const auto reach = [&](const folium_ui::combine_ui::Buffer& b) {
      if (seen.insert(b.get()).second) reached += static_cast<std::int64_t>(b->size());
    };
    for (const auto& f : combine_of(*app).files) reach(f.bytes);
    for (const auto& snapshot : combine_of(*app).tab.undo)
      for (const auto& f : snapshot.files) reach(f->bytes);
    std::set<const void*> records;
    for (const auto& snapshot : combine_of(*app).tab.undo)
      for (const auto& f : snapshot.files) records.insert(f.get());
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["buffers_over_bytes"] = static_cast<double>(reached) / static_cast<double>(bytes);
    state.counters["undo_steps"] = static_cast<double>(combine_of(*app).tab.undo.size());
    state.counters["held_over_bytes"] = static_cast<double>(held) / static_cast<double>(bytes);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HundredUndoStepsHoldBytesOnce)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(100)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
