/*
 * Holds the bookkeeping that a pool's owner and its detached workers share: the parser's state,
 * the busy slots and the remembered failures, each behind its own mutex. Two process-wide counters
 * track the Shared objects alive and the workers given up but not yet finished.
 */
#include "folium/render/raster/pool_state.hpp"

namespace folium_render::raster {
namespace {

std::atomic<std::size_t> stuck_count{0};
// Workers hold Shared too, so a pool that was let go still counts until its last worker drops it.
std::atomic<std::size_t> pools_held{0};

}  // namespace

Shared::Shared(work_queue::SharedQueue q) : queue(std::move(q)) {
  pools_held.fetch_add(1, std::memory_order_relaxed);
}

Shared::~Shared() { pools_held.fetch_sub(1, std::memory_order_relaxed); }

std::size_t live_pools() noexcept { return pools_held.load(std::memory_order_relaxed); }

// A parse still running finds the state changed and doesn't publish its document. Retiring twice
// keeps the first verdict, which matters because obtain_document makes a private parse only after
// RetiredAfterReady.
void PoolParser::retire() {
  {
    const std::lock_guard lock(mutex);
    alive->store(false, std::memory_order_release);
    const bool after =
        state_value == ParserState::Ready || state_value == ParserState::RetiredAfterReady;
    document.reset();
    state_value = after ? ParserState::RetiredAfterReady : ParserState::RetiredBeforeReady;
  }
  ready.notify_all();
}

ParserState PoolParser::state() const {
  const std::lock_guard lock(mutex);
  return state_value;
}

std::chrono::steady_clock::time_point PoolParser::parse_started() const {
  const std::lock_guard lock(mutex);
  return parsing_since;
}

// False means the slot is empty or absent, and obtain_document then skips its private parse. The
// clock restarts only when the stage changes, so repeated calls don't extend the time.
bool set_busy_stage(Shared& shared, std::size_t n, BusyStage stage) {
  const std::lock_guard lock(shared.busy_mutex);
  if (n >= shared.busy.size() || !shared.busy[n]) return false;
  Busy& b = *shared.busy[n];
  if (b.stage != stage) {
    b.stage = stage;
    b.started = std::chrono::steady_clock::now();
  }
  return true;
}

std::optional<Busy> take_busy(Shared& shared, std::size_t n) {
  const std::lock_guard lock(shared.busy_mutex);
  if (n >= shared.busy.size()) return std::nullopt;
  std::optional<Busy> out = std::move(shared.busy[n]);
  // Moving from an optional leaves it engaged, so the slot must be emptied explicitly; a second
  // taker then gets nothing.
  shared.busy[n].reset();
  return out;
}

// Scale and tile are not in the key, so one failure covers the page at every scale for that kind.
bool failed_before(Shared& shared, const RenderRequest& request) {
  const std::lock_guard lock(shared.failures_mutex);
  return !shared.failures.empty() &&
         shared.failures.contains(RequestFailureKey{request.page, request.kind});
}

void remember_failure(Shared& shared, const RenderRequest& request) {
  const std::lock_guard lock(shared.failures_mutex);
  shared.failures.insert(RequestFailureKey{request.page, request.kind});
}

std::size_t stuck_workers() noexcept { return stuck_count.load(std::memory_order_acquire); }

namespace detail {

// Only the change from Running counts, so a repeated call or a finished worker adds nothing.
bool mark_given_up(WorkerLife& life) noexcept {
  std::uint8_t expected = WorkerLife::Running;
  if (life.state.compare_exchange_strong(expected, WorkerLife::GivenUp,
                                         std::memory_order_acq_rel)) {
    stuck_count.fetch_add(1, std::memory_order_acq_rel);
    return true;
  }
  return false;
}

// Takes back the count only if this worker had been given up.
void mark_finished(WorkerLife& life) noexcept {
  const std::uint8_t old = life.state.exchange(WorkerLife::Finished, std::memory_order_acq_rel);
  if (old == WorkerLife::GivenUp) stuck_count.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace detail

}  // namespace folium_render::raster
