#pragma once
// The queue between a render pool's owner and its workers: the owner's wanted list, the
// requests not yet taken, the jobs in flight and the finished results waiting to be collected
// within a count and memory budget.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "folium/render/raster/request.hpp"

namespace folium_render::raster::work_queue {

/// A hash over all six fields of a key.
struct KeyHash {
  [[nodiscard]] std::size_t operator()(const Key& key) const noexcept;
};

/// A shared flag that must still read true for a result to be delivered.
using Token = std::shared_ptr<std::atomic<bool>>;

/// A finished result waiting to be collected.
struct Completed {
  RenderedPage result;
  std::vector<Token> tokens;
  /// The estimated memory of the result.
  std::size_t bytes = 0;
};

/// The estimated memory of a result: pixels, message and page text.
[[nodiscard]] std::size_t result_size(const RenderedPage& result) noexcept;

/// The queue's contents; used under the queue's lock.
struct State {
  /// Requests not yet taken, least wanted first; workers take from the end.
  std::vector<RenderRequest> pending;
  std::deque<Completed> completed;
  /// Position of each key in the owner's last list (0 = most wanted).
  std::unordered_map<Key, std::size_t, KeyHash> wanted;
  std::unordered_set<Key, KeyHash> in_flight;
  std::uint64_t completed_bytes = 0;
  bool closed = false;
  std::uint64_t byte_budget = 32ULL * 1024 * 1024;
  std::size_t count_budget = 32;

  /// Runs the job again at its priority place if it is still wanted and not already pending.
  void retry(const Key& key);
  /// The wanted position of `key`; keys no longer wanted count as the largest.
  [[nodiscard]] std::size_t position(const Key& key) const noexcept;
};

/// The shared queue. All operations lock it for their whole duration.
class WorkQueue {
 public:
  WorkQueue() = default;
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  /// The most wanted pending request, unless the queue is closed or results wait over budget.
  [[nodiscard]] std::optional<RenderRequest> pop();
  /// True when the job should be abandoned (closed, or its key is no longer wanted); the key
  /// then leaves the in-flight set.
  [[nodiscard]] bool cancel_obsolete(const Key& key);
  /// Forgets an in-flight key whose job the owner answered itself.
  void finish_inline(const Key& key);
  /// Hands a result back, waiting in short slices for room; true when the queue is closed.
  [[nodiscard]] bool send_valid_with_tokens(RenderedPage result, std::vector<Token> tokens);
  /// Installs the owner's new list and gives the in-flight keys no longer wanted.
  [[nodiscard]] std::vector<Key> set_wanted(const std::vector<RenderRequest>& requests);
  /// The most wanted deliverable result; undeliverable ones are dropped on the way.
  [[nodiscard]] std::optional<RenderedPage> take_result();
  /// Queues a result made by the pool itself at the front, making room if needed.
  void push_failure(RenderedPage result);
  /// True when requests wait to be taken (whether or not results are over budget).
  [[nodiscard]] bool has_pending() const;
  /// How many requests wait to be taken (none once closed).
  [[nodiscard]] std::size_t pending_count() const;
  /// Closes the queue for good: nothing more is handed out or kept.
  void close();
  /// Runs `State::retry` under the lock and notifies.
  void retry(const Key& key);

  /// What the queue holds, for inspection.
  struct Snapshot {
    /// Pending keys, least wanted first.
    std::vector<Key> pending;
    /// Keys of waiting results, front first.
    std::vector<Key> completed;
    std::size_t in_flight = 0;
    std::uint64_t completed_bytes = 0;
    bool closed = false;
  };
  [[nodiscard]] Snapshot snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  State state_;
};

using SharedQueue = std::shared_ptr<WorkQueue>;

/// The owner's handle on the queue; dropping it closes the queue.
class ResultReceiver {
 public:
  explicit ResultReceiver(SharedQueue queue) : queue_(std::move(queue)) {}
  ResultReceiver(ResultReceiver&& other) noexcept = default;
  ResultReceiver& operator=(ResultReceiver&& other) noexcept;
  ResultReceiver(const ResultReceiver&) = delete;
  ResultReceiver& operator=(const ResultReceiver&) = delete;
  ~ResultReceiver();

  [[nodiscard]] std::optional<RenderedPage> take_result() const { return queue_->take_result(); }
  [[nodiscard]] const SharedQueue& queue() const noexcept { return queue_; }

 private:
  SharedQueue queue_;
};

}  // namespace folium_render::raster::work_queue
