#pragma once
// Ways for the tests to make the rare failures happen: a refused thread start and a
// fault on the worker.

#include <atomic>

namespace folium_js::detail {

struct Hooks {
  // While above zero, each worker start is refused as if the system had no room for it.
  std::atomic<int> refuse_thread_starts{0};
  // Whether this worker start is refused, taking one of the refusals asked for.
  bool refuse_thread_start() {
    for (int left = refuse_thread_starts.load(); left > 0;)
      if (refuse_thread_starts.compare_exchange_weak(left, left - 1)) return true;
    return false;
  }
  // The next run's worker faults before it builds its context.
  std::atomic<bool> fault_on_worker{false};
  // The XFA session's worker dies on receiving its next script, without answering.
  std::atomic<bool> xfa_worker_dies{false};
};

Hooks& hooks();

}  // namespace folium_js::detail
