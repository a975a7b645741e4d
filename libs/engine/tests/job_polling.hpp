#pragma once
// Waiting on a job's result from a test the way a frame does: by polling, never blocking.

#include <chrono>
#include <optional>
#include <thread>

#include "folium/engine/jobs.hpp"

namespace folium_engine::test {

// Polls until the job ended, for at most `limit`: its value, or nothing when it ended
// without one or did not end in time.
template <class T>
std::optional<T> drain(jobs::Result<T>& r, std::chrono::steady_clock::duration limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (auto v = r.try_take()) return v;
    if (r.ended()) return r.try_take();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

}  // namespace folium_engine::test
