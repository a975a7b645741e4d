// The pool's time-out supervision and the answer once every worker has been given up.

#include "folium/render/raster/time_limit.hpp"

#include <cstdio>

#include "folium/render/raster/render_pool.hpp"
#include "folium/render/raster/render_pool_inner.hpp"

namespace folium_render::raster {

// Pages count from 0 inside and from 1 in the message, so page 0 reads as "page 1". A limit under
// a second is shown as 1, so 250 ms never reads as "0 s".
std::string time_out_message(RequestKind kind, std::size_t page, std::chrono::nanoseconds limit) {
  double seconds = static_cast<double>(limit.count()) / 1e9;
  if (seconds < 1.0) seconds = 1.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", seconds);
  return std::string(kind == RequestKind::Text ? "text extraction for page" : "page") + " " +
         std::to_string(page + 1) + " took longer than " + buf +
         " s and was skipped; the page may be damaged or extremely complex";
}

// Works in two steps: overdue jobs are taken out of their slots under the busy and stop locks,
// then answered or requeued after both are released. Meant to be called repeatedly, since
// replacements still owed carry over to the next call.
void RenderPool::supervise() {
  Inner& p = *inner_;
  Shared& shared = *p.shared;
  std::vector<Busy> given_up;
  {
    const std::lock_guard busy_lock(shared.busy_mutex);
    const std::lock_guard stop_lock(shared.stop_mutex);
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t n = 0; n < shared.busy.size(); ++n) {
      auto& slot = shared.busy[n];
      if (!slot || slot->stage == BusyStage::Preparing) continue;
      const auto elapsed =
          now > slot->started ? now - slot->started : std::chrono::steady_clock::duration{0};
      if (elapsed <= p.time_limit) continue;
      // Emptying the slot keeps the next poll from giving up the same job twice, which would count
      // one worker as two in abandoned.
      Busy b = std::move(*slot);
      slot.reset();
      b.cancel->store(true, std::memory_order_release);
      b.valid->store(false, std::memory_order_release);
      if (n < shared.stop_flags.size()) {
        shared.stop_flags[n]->store(true, std::memory_order_release);
      }
      if (n < shared.lives.size() && shared.lives[n]) detail::mark_given_up(*shared.lives[n]);
      given_up.push_back(std::move(b));
    }
  }
  if (!given_up.empty()) {
    const std::lock_guard lock(p.abandoned_mutex);
    p.abandoned += given_up.size();
  }
  for (Busy& b : given_up) {
    shared.parser.retire();
    // Only a job in the RenderingOwn stage is recorded as a failure and answered with the time-out
    // message.
    if (b.stage == BusyStage::RenderingOwn) {
      {
        const std::lock_guard lock(shared.failures_mutex);
        shared.failures.insert(RequestFailureKey{b.key.page, b.key.kind});
      }
      RenderedPage answer;
      answer.key = b.key;
      answer.error = time_out_message(b.key.kind, b.key.page, p.time_limit);
      p.queue->push_failure(std::move(answer));
    } else {
      // The hang may come from the shared document or its parse: the page is not blamed.
      p.queue->retry(b.key);
    }
    const std::lock_guard lock(p.replacements_mutex);
    p.replacements_owed += 1;
  }
  // Replacements that could not start before (no thread, or too many stuck threads in the
  // process) are tried again on every poll.
  const std::lock_guard lock(p.replacements_mutex);
  // Both counters drop only after a successful spawn. With 3 owed and 2 left, two workers start
  // and one stays owed.
  while (p.replacements_owed > 0 && p.replacements_left > 0 &&
         stuck_workers() < p.max_stuck_workers) {
    if (!spawn_worker()) break;
    p.replacements_left -= 1;
    p.replacements_owed -= 1;
  }
}

// Answers one pending request with an error, but only once at least as many workers are abandoned
// as there are thread handles; a pool without threads gets nothing.
std::optional<RenderedPage> RenderPool::exhausted_answer() {
  Inner& p = *inner_;
  std::size_t handles = 0;
  {
    const std::lock_guard lock(p.threads_mutex);
    handles = p.threads.size();
  }
  if (handles == 0) return std::nullopt;
  {
    const std::lock_guard lock(p.abandoned_mutex);
    if (p.abandoned < handles) return std::nullopt;
  }
  std::optional<RenderRequest> request = p.queue->pop();
  if (!request) return std::nullopt;
  RenderedPage answer;
  answer.key = work_queue::Key::of(*request);
  // pop marked the key as in flight and no worker will clear it; left there, set_wanted would skip
  // that page from then on.
  p.queue->finish_inline(answer.key);
  answer.error = EXHAUSTED_MESSAGE;
  return answer;
}

}  // namespace folium_render::raster
