#pragma once
// The render workers of one document: pages and page text render on named worker threads from
// one shared work queue, within a time limit per job, and come back through non-blocking polls.

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "folium/render/raster/config.hpp"
#include "folium/render/raster/job.hpp"
#include "folium/render/raster/pool_state.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/render/raster/time_limit.hpp"
#include "folium/render/raster/work_queue.hpp"
#include "folium/render/raster/worker.hpp"

namespace folium_render::raster {

/// The handle of one worker thread; the thread itself is detached and owns what it uses.
using WorkerHandle = SharedLife;

/// The threads of a retired pool, polled until none runs.
class Retiring {
 public:
  explicit Retiring(std::vector<WorkerHandle> threads) : threads_(std::move(threads)) {}
  /// Releases the handles of finished threads and gives how many still run.
  [[nodiscard]] std::size_t running();

 private:
  std::vector<WorkerHandle> threads_;
};

/// Settings of a pool beyond the document and its render settings.
struct PoolOptions {
  /// How long one job may render or parse.
  std::chrono::nanoseconds time_limit = DEFAULT_TIME_LIMIT;
  /// The job the workers run; null is the page render job.
  SharedJob job;
  /// Given-up threads that may still run in the process before replacements stop.
  std::size_t max_stuck_workers = MAX_STUCK_WORKERS;
  /// Pages that failed on an earlier pool over the same bytes and settings.
  FailureSet failures;
  /// No thread is started: for the fallback when threads cannot be had.
  bool refuse_threads = false;
  /// How long a worker waits for work before it ends; `nanoseconds::max()` keeps workers.
  std::chrono::nanoseconds idle_end = DEFAULT_IDLE_END;
};

/// The render workers of one open document with their shared queue.
class RenderPool {
 public:
  /// A pool of up to `workers` threads (at least 1): the first starts at once, the others
  /// as the queue needs them.
  RenderPool(SharedBytes bytes, std::size_t workers, RenderConfig config);
  /// A pool without threads: every `try_recv` renders one request on the caller's thread.
  [[nodiscard]] static RenderPool new_inline(SharedBytes bytes, RenderConfig config);
  /// A threaded or inline pool.
  [[nodiscard]] static RenderPool with_mode(SharedBytes bytes, std::size_t workers,
                                            RenderConfig config, bool inline_mode);
  /// The same with the pool's options.
  [[nodiscard]] static RenderPool with_options(SharedBytes bytes, std::size_t workers,
                                               RenderConfig config, bool inline_mode,
                                               PoolOptions options);
  /// A pool taking the place of `old`: when both read the same bytes, the pages that failed
  /// on `old` are not tried again.
  [[nodiscard]] static RenderPool replacing(const RenderPool& old, SharedBytes bytes,
                                            std::size_t workers, RenderConfig config);

  RenderPool(RenderPool&&) noexcept;
  RenderPool& operator=(RenderPool&&) noexcept;
  RenderPool(const RenderPool&) = delete;
  RenderPool& operator=(const RenderPool&) = delete;
  /// Cancels every job and lets the workers end in the background; never joins.
  ~RenderPool();

  /// Hands over the full list of wanted requests, most wanted first. Never waits for a worker.
  void set_queue(const std::vector<RenderRequest>& requests);
  /// Tells the pool that no work is coming for a while (its tab is in the background): the
  /// workers end as soon as they are idle, not after their idle time, and the next list with
  /// work starts them again. Cheap to call every frame. Never waits for a worker.
  void rest();
  /// One finished result, if any. Never waits for a worker (inline pools render here).
  [[nodiscard]] std::optional<RenderedPage> try_recv();
  /// The same pool with no worker replacements left.
  [[nodiscard]] RenderPool without_replacements() &&;
  /// How many worker threads have not finished (given-up ones still running count; workers
  /// that ended for being idle do not until work starts them again).
  [[nodiscard]] std::size_t threads() const;
  /// Drops the pool and keeps its thread handles to poll.
  [[nodiscard]] Retiring retire() &&;

  /// The pages that failed on this pool so far.
  [[nodiscard]] FailureSet failed_requests() const;
  /// True when the pool renders on the caller's thread.
  [[nodiscard]] bool is_inline() const noexcept;

 private:
  struct Inner;
  RenderPool(SharedBytes bytes, std::size_t workers, RenderConfig config, bool inline_mode,
             PoolOptions options);
  bool spawn_worker(std::optional<std::size_t> slot = std::nullopt);
  void wake_workers();
  void wake_one_waiting();
  void start_for_queue(const std::vector<std::size_t>& ended,
                       const std::vector<std::size_t>& live);
  void supervise();
  std::optional<RenderedPage> exhausted_answer();
  void shut_down();

  std::unique_ptr<Inner> inner_;
};

}  // namespace folium_render::raster
