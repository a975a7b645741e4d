#pragma once
// What a render pool and its worker threads share: the work queue, the one shared parse of the
// document, a busy slot and a stop flag per worker, and the pages that failed.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "folium/render/raster/request.hpp"
#include "folium/render/raster/work_queue.hpp"

namespace folium_render::raster {

/// A parsed document as the pool holds it; the job behind the pool knows its real type.
using PoolDocument = std::shared_ptr<void>;

/// What the job a worker is on is doing now; the time limit applies to every stage but
/// `Preparing`.
enum class BusyStage : std::uint8_t {
  /// No document yet: waiting for another worker's parse.
  Preparing = 0,
  /// Working on the pool's shared document.
  RenderingShared = 1,
  /// Working on a document the worker parsed itself, or on none.
  RenderingOwn = 2,
  /// Parsing the document (the shared parse or a private copy).
  Parsing = 3,
};

/// The job a worker is on.
struct Busy {
  work_queue::Key key;
  /// When the current stage began.
  std::chrono::steady_clock::time_point started;
  /// True tells the worker (and the content interpreter) to abandon the job.
  std::shared_ptr<std::atomic<bool>> cancel;
  /// False means the job's result must not be delivered.
  std::shared_ptr<std::atomic<bool>> valid;
  BusyStage stage = BusyStage::Preparing;
};

/// A page that failed, remembered per page and kind (not per scale or tile).
struct RequestFailureKey {
  std::size_t page = 0;
  RequestKind kind = RequestKind::Raster;

  friend auto operator<=>(const RequestFailureKey&, const RequestFailureKey&) = default;
};
using FailureSet = std::set<RequestFailureKey>;

/// Where the one shared parse of a pool stands.
enum class ParserState : std::uint8_t {
  Idle = 0,
  Parsing = 1,
  Ready = 2,
  RetiredAfterReady = 3,
  RetiredBeforeReady = 4,
};

/// One parse of the document shared by all workers of a pool.
class PoolParser {
 public:
  PoolParser() = default;
  PoolParser(const PoolParser&) = delete;
  PoolParser& operator=(const PoolParser&) = delete;

  /// True until the parser is retired; results made on the shared document carry it as a
  /// token.
  const std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

  /// Stops sharing the document for good: `alive` clears, a ready document is dropped and
  /// every waiter wakes.
  void retire();
  /// The current state.
  [[nodiscard]] ParserState state() const;
  /// When the running parse began (meaningful in `Parsing`).
  [[nodiscard]] std::chrono::steady_clock::time_point parse_started() const;

  // Used by the workers' document step, under `mutex`.
  mutable std::mutex mutex;
  std::condition_variable ready;
  ParserState state_value = ParserState::Idle;
  PoolDocument document;
  std::chrono::steady_clock::time_point parsing_since;
};

/// One worker's life as its pool sees it: running, given up by the pool, or finished.
struct WorkerLife {
  enum : std::uint8_t { Running = 0, GivenUp = 1, Finished = 2 };
  std::atomic<std::uint8_t> state{Running};
  /// Set when the worker ended for want of work rather than being stopped.
  std::atomic<bool> idled{false};

  /// True when the thread's body has returned.
  [[nodiscard]] bool finished() const noexcept {
    return state.load(std::memory_order_acquire) == Finished;
  }
};
using SharedLife = std::shared_ptr<WorkerLife>;

/// The record a pool shares with its workers; it lives until the last of them lets go.
struct Shared {
  explicit Shared(work_queue::SharedQueue q);
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
  ~Shared();

  work_queue::SharedQueue queue;
  PoolParser parser;
  std::mutex busy_mutex;
  std::vector<std::optional<Busy>> busy;
  std::mutex failures_mutex;
  FailureSet failures;
  std::mutex stop_mutex;
  std::vector<std::shared_ptr<std::atomic<bool>>> stop_flags;
  /// Parallel to `busy`: each worker's life, so that a given-up worker is counted until its
  /// thread ends.
  std::vector<SharedLife> lives;
};
using SharedState = std::shared_ptr<Shared>;

/// Sets the stage of worker `n`'s occupied slot (its clock restarts only when the stage
/// changes); false when the slot is empty or missing.
bool set_busy_stage(Shared& shared, std::size_t n, BusyStage stage);

/// Empties worker `n`'s slot and gives what it held; nothing means the pool gave up on it.
std::optional<Busy> take_busy(Shared& shared, std::size_t n);

/// True when (`page`, `kind`) failed before.
bool failed_before(Shared& shared, const RenderRequest& request);

/// Remembers (`page`, `kind`) as failed.
void remember_failure(Shared& shared, const RenderRequest& request);

/// Timed-out worker threads still running in the whole process.
[[nodiscard]] std::size_t stuck_workers() noexcept;

/// Pools in the whole process whose shared record is still held: by the pool itself or by
/// a worker that has not ended yet. What a closed document's pool left behind shows here.
[[nodiscard]] std::size_t live_pools() noexcept;

namespace detail {
/// Counts a worker the pool gave up on, once; false when it had already finished.
bool mark_given_up(WorkerLife& life) noexcept;
/// Marks the worker's thread as finished, releasing its count if it had been given up.
void mark_finished(WorkerLife& life) noexcept;
}  // namespace detail

}  // namespace folium_render::raster
