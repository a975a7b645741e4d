#pragma once
// The body of every render worker thread, its wake channel and the job it runs.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "folium/render/raster/config.hpp"
#include "folium/render/raster/job.hpp"
#include "folium/render/raster/pool_state.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/render/raster/work_queue.hpp"

namespace folium_render::raster {

/// How a pool parses its bytes and carries out one request. The pool's own job is the page
/// render job over the rasteriser; tests put slow, fast or failing jobs in its place.
struct PoolJob {
  /// The parsed document, or null when the bytes cannot be parsed.
  std::function<PoolDocument(const SharedBytes& bytes, const RenderConfig& config)> parse;
  /// Carries out `request` on `document` with the job's interpreter settings and colours.
  std::function<PageJobResult(const PoolDocument& document, RenderCache& cache,
                              const InterpreterSettings& settings, const RenderConfig& config,
                              const std::optional<reading::ReadingColors>& colors,
                              const RenderRequest& request)>
      run;
};
using SharedJob = std::shared_ptr<const PoolJob>;

/// The page render job on documents parsed by the rasteriser.
[[nodiscard]] SharedJob page_render_job();

/// A worker's wake channel: capacity one, empty messages, closed by the pool.
class WakeChannel {
 public:
  /// What a look without blocking found.
  enum class Look { Empty, Message, Closed };
  /// How a wait ended: a wake-up (consumed), the channel closed, or the worker's idle time
  /// passed without either, which ends the channel.
  enum class Waited { Message, Closed, Idle };

  /// Leaves one wake-up unless one is pending or the channel is closed; never blocks. False
  /// when the worker behind the channel has ended for being idle: the wake-up reaches nobody.
  bool try_send();
  /// Wakes the worker only when it is blocked in `wait` with no wake-up pending; true when it
  /// did. Never blocks.
  [[nodiscard]] bool try_wake_waiting();
  /// Closes the channel; a worker blocked on it wakes.
  void close();
  /// Tells the worker that no work is coming for a while: it ends as soon as it waits with
  /// nothing sent, without waiting out its idle time. A wake-up sent later undoes this.
  void rest();
  /// Blocks until a message (true, consumed) or the channel closes (false).
  [[nodiscard]] bool wait();
  /// Blocks until a message, the channel closing, or `idle` passing without either. The last
  /// ends the channel under its lock, so a wake-up sent from then on reports the worker gone
  /// instead of being left for a thread that will never read it.
  [[nodiscard]] Waited wait_or_end(std::chrono::nanoseconds idle);
  /// True once a wait ended the channel for idleness.
  [[nodiscard]] bool ended() const;
  /// Consumes a waiting message without blocking.
  [[nodiscard]] Look look();

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool pending_ = false;
  bool closed_ = false;
  bool waiting_ = false;
  bool ended_ = false;
  bool resting_ = false;
};
using SharedWake = std::shared_ptr<WakeChannel>;

/// Everything a worker thread owns.
struct WorkerInputs {
  std::size_t n = 0;
  SharedState shared;
  work_queue::SharedQueue queue;
  SharedBytes bytes;
  RenderConfig config;
  std::shared_ptr<std::atomic<bool>> stop;
  SharedWake wake;
  SharedJob job;
  SharedLife life;
  /// How long the worker waits for work before it ends (its caches and private reader go
  /// with it); the pool starts a new one when work comes.
  std::chrono::nanoseconds idle_end = std::chrono::nanoseconds::max();
};

/// The message for a request whose page failed on this pool before.
[[nodiscard]] std::string skipped_earlier_message(std::size_t page);

/// The worker loop; returns when the worker ends.
void worker(WorkerInputs inputs);

/// A worker's document: its render cache and the parsed document it renders from.
struct WorkerDocument {
  RenderCache cache = RenderCache::for_worker();
  PoolDocument document;
  /// True when `document` is the pool parser's shared one.
  bool shared = false;
};

/// How getting a document ended.
enum class DocumentStep {
  /// The worker keeps a document (maybe without a parsed one) and the job goes on.
  Kept,
  /// The job was dropped; the worker takes its next request.
  Dropped,
  /// The pool gave up on the worker.
  EndWorker,
};

/// Gets the worker a document through the shared parse or, after the shared parser retired
/// while ready, a private parse.
[[nodiscard]] DocumentStep obtain_document(const WorkerInputs& in, const std::atomic<bool>& cancel,
                                           std::optional<WorkerDocument>& out);

}  // namespace folium_render::raster
