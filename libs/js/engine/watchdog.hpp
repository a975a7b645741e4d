#pragma once
// One thread per process wakes at each run's deadline and asks that run's context to
// interrupt itself; the run's interrupt callback then stops the script.

#include <jsapi.h>

#include <atomic>
#include <chrono>

namespace folium_js::detail {

struct Watched {
  JSContext* cx;
  std::chrono::steady_clock::time_point deadline;
  std::atomic<bool>* expired;
};

// Adds a run; the watchdog thread starts on first use.
void watch(const Watched& run);
// Removes a run under the watchdog's lock: after it returns the watchdog never touches
// the run's context again.
void unwatch(JSContext* cx);

}  // namespace folium_js::detail
