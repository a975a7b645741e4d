#pragma once
// The inside of a render pool, shared by the files that implement it; not for other callers.

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "folium/render/raster/render_pool.hpp"

namespace folium_render::raster {

struct RenderPool::Inner {
  std::chrono::nanoseconds time_limit = DEFAULT_TIME_LIMIT;
  RenderConfig config;
  SharedState shared;
  std::optional<work_queue::ResultReceiver> receiver;
  work_queue::SharedQueue queue;
  SharedBytes bytes;
  SharedJob job;
  std::size_t max_stuck_workers = MAX_STUCK_WORKERS;
  bool refuse_threads = false;

  std::chrono::nanoseconds idle_end = DEFAULT_IDLE_END;

  /// A running worker's wake channel under the number of its slot.
  struct Waker {
    std::size_t n = 0;
    SharedWake wake;
  };
  std::mutex wakers_mutex;
  std::vector<Waker> wakers;
  /// Every worker has been told to rest and none was started or sent work since.
  bool resting = false;
  mutable std::mutex threads_mutex;
  std::vector<WorkerHandle> threads;
  /// Slots never started yet: a pool starts its first worker at once and the others only
  /// when the queue holds more than the running ones take, so a document that wants a page or
  /// two never makes threads (and the C library's arenas that each thread fills) for the rest.
  std::size_t unstarted = 0;
  std::mutex replacements_mutex;
  std::size_t replacements_left = 0;
  /// Given-up workers whose replacement has not started yet.
  std::size_t replacements_owed = 0;
  std::mutex abandoned_mutex;
  std::size_t abandoned = 0;

  /// Inline mode: the single-page renderer, or the injected job's document.
  bool inline_mode = false;
  std::unique_ptr<PageRenderer> inline_renderer;
  PoolDocument inline_document;
  RenderCache inline_cache;
};

}  // namespace folium_render::raster
