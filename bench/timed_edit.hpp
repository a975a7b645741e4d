#pragma once
// An edit timed as the session applies it, round after round on the same document.

#include <benchmark/benchmark.h>

#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"

namespace folium_bench {

// Times `edit` of `id` as `session` applies it, each one undone outside the timing so that
// every round edits the same document; a refused edit skips the benchmark with its reason.
inline void time_applied_edit(benchmark::State& state, folium_engine::Session& session,
                              folium_engine::DocId id, const folium_engine::Edit& edit) {
  for (auto _ : state) {
    auto done = session.apply(id, edit);
    if (!done) {
      state.SkipWithError(done.error().message().c_str());
      return;
    }
    state.PauseTiming();
    (void)session.undo(id);
    state.ResumeTiming();
  }
}

}  // namespace folium_bench
