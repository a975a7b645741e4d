#pragma once
// Ways for the tests to make the rare failures happen: a refused thread start and a
// fault on the worker.

#include <atomic>

namespace folium_js::detail {

struct Hooks {
  // While above zero, each worker start is refused as if the system had no room for it.
  std::atomic<int> refuse_thread_starts{0};
  // The next run's worker faults before it builds its context.
  std::atomic<bool> fault_on_worker{false};
  // The XFA session's worker dies on receiving its next script, without answering.
  std::atomic<bool> xfa_worker_dies{false};
};

Hooks& hooks();

}  // namespace folium_js::detail
