#pragma once
// The time of `FoliumApp::logic` alone, inside headless frames: one untimed frame first (it
// installs the theme), then one frame a run, each run's manual time being the logic's share.

#include <benchmark/benchmark.h>

#include <chrono>

#include "folium/ui/app.hpp"
#include "loom/ui/gui/harness.hpp"

namespace bench_pages {

inline void logic_frame(loom_ui::gui::Harness& h, folium_ui::FoliumApp& app, double now) {
  h.frame(now, [&](loom_ui::gui::Ui& ui) { app.logic(ui.ctx()); });
}

// Frames from `now` on, 16 ms apart.
inline void time_logic_frames(benchmark::State& state, loom_ui::gui::Harness& h,
                              folium_ui::FoliumApp& app, double now) {
  for (auto _ : state) {
    now += 0.016;
    std::chrono::duration<double> spent{};
    h.frame(now, [&](loom_ui::gui::Ui& ui) {
      const auto start = std::chrono::steady_clock::now();
      app.logic(ui.ctx());
      spent = std::chrono::steady_clock::now() - start;
    });
    state.SetIterationTime(spent.count());
  }
}

// How a logic-frame benchmark runs: manual time in microseconds, five repetitions reported as
// their aggregates.
inline void logic_frame_runs(benchmark::internal::Benchmark* b) {
  b->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

}  // namespace bench_pages
