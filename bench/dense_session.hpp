#pragma once
// The dense page opened in a session, and an edit of it timed as the session applies it.

#include <benchmark/benchmark.h>

#include <optional>

#include "dense_page.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "timed_edit.hpp"

namespace bench_pages {

// The dense page opened in `session`; nothing, and the benchmark skipped, when it does not
// open.
inline std::optional<folium_engine::DocId> open_dense(benchmark::State& state,
                                                      folium_engine::Session& session) {
  auto id =
      session.open("dense.pdf", std::nullopt, folium_testing::buffer_of(dense_pdf()), std::nullopt);
  if (!id) {
    state.SkipWithError("the dense page did not open");
    return std::nullopt;
  }
  return *id;
}

// Times `edit` of the dense page as the session applies it, each one undone outside the
// timing so that every round edits the same page.
inline void time_edit(benchmark::State& state, const folium_engine::Edit& edit) {
  folium_engine::Session session;
  const auto id = open_dense(state, session);
  if (!id) return;
  folium_bench::time_applied_edit(state, session, *id, edit);
}

}  // namespace bench_pages
