/*
 * Holds the render requests still wanted and the results waiting to be collected, all in one State
 * behind one mutex. set_wanted replaces the wanted list and rebuilds the pending one; pop hands
 * out the most urgent request and marks it in flight until a result, failure, retry or
 * cancellation clears it. Finished results wait in completed, bounded by a count and a byte
 * budget, until take_result picks the one wanted first. Results whose tokens no longer hold are
 * dropped and their requests queued again. Closing empties the lists and releases blocked senders.
 */
#include "folium/render/raster/work_queue.hpp"

#include <algorithm>
#include <bit>
#include <limits>

namespace folium_render::raster::work_queue {
namespace {

constexpr std::size_t RESULT_RECORD = 144;
constexpr std::size_t TEXT_RECORD = 72;
constexpr std::size_t GLYPH_RECORD = 80;
// Longest sleep of a sender before it looks again. Tokens are plain atomic flags, so one turning
// false wakes nobody by itself.
constexpr auto ROOM_WAIT = std::chrono::milliseconds(25);

// Stops at the maximum instead of wrapping, since a wrapped sum would look small enough to fit the
// byte budget.
std::size_t add_sat(std::size_t a, std::size_t b) noexcept {
  return b > std::numeric_limits<std::size_t>::max() - a ? std::numeric_limits<std::size_t>::max()
                                                         : a + b;
}

std::uint64_t add_sat64(std::uint64_t a, std::uint64_t b) noexcept {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

std::uint64_t sub_floor(std::uint64_t a, std::uint64_t b) noexcept { return b > a ? 0 : a - b; }

std::size_t mul_sat(std::size_t a, std::size_t b) noexcept {
  if (a != 0 && b > std::numeric_limits<std::size_t>::max() / a) {
    return std::numeric_limits<std::size_t>::max();
  }
  return a * b;
}

// A null token counts as holding, and so does an empty list, which is why results from
// push_failure do not go stale through tokens.
bool tokens_hold(const std::vector<Token>& tokens) noexcept {
  return std::all_of(tokens.begin(), tokens.end(), [](const Token& t) {
    return t == nullptr || t->load(std::memory_order_acquire);
  });
}

}  // namespace

std::size_t KeyHash::operator()(const Key& key) const noexcept {
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(key.page);
  mix(static_cast<std::uint64_t>(key.kind));
  // Mixing in whether there is a tile keeps a request without one apart from a tile whose fields
  // are all zero.
  mix(key.tile.has_value() ? 1 : 0);
  if (key.tile) {
    mix(key.tile->x);
    mix(key.tile->y);
    mix(key.tile->width);
    mix(key.tile->height);
  }
  mix(key.scale_bits);
  mix(key.generation);
  mix(key.interpreter_switch ? 1 : 0);
  return static_cast<std::size_t>(h);
}

// Estimates the memory a result holds, for the byte budget. A result of 10,000 pixels without text
// or error counts as 10,000 * 4 + 144 = 40,144. Strings count by capacity, the space they occupy,
// rather than by length.
std::size_t result_size(const RenderedPage& result) noexcept {
  std::size_t size = add_sat(mul_sat(result.pixels.size(), 4), RESULT_RECORD);
  if (result.error) size = add_sat(size, result.error->capacity());
  if (result.text) {
    const text::PageText& t = *result.text;
    size = add_sat(size, TEXT_RECORD);
    size = add_sat(size, mul_sat(t.glyphs().size(), GLYPH_RECORD));
    size = add_sat(size, mul_sat(t.lines().size(), 4));
    size = add_sat(size, t.space_before().size());
    for (const auto& g : t.glyphs()) size = add_sat(size, g.text.capacity());
  }
  return size;
}

// Place in the wanted list, 0 being the most urgent. A key that is not wanted gets the largest
// value and so ranks behind all others.
std::size_t State::position(const Key& key) const noexcept {
  auto it = wanted.find(key);
  return it == wanted.end() ? std::numeric_limits<std::size_t>::max() : it->second;
}

// The caller must hold the queue's mutex. The key leaves in_flight in every case, but returns to
// pending only if it is still wanted and not already there.
void State::retry(const Key& key) {
  in_flight.erase(key);
  if (closed || wanted.empty()) return;
  auto it = wanted.find(key);
  if (it == wanted.end()) return;
  for (const auto& r : pending) {
    if (Key::of(r) == key) return;
  }
  // With pending at positions 5, 3, 1, a retried key at position 2 goes in before the 1, giving 5,
  // 3, 2, 1; pop, which takes from the back, then serves 1 and 2 in turn.
  const std::size_t f = it->second;
  // `pending` is ordered by descending position: find the first entry not greater than F.
  auto at = std::partition_point(pending.begin(), pending.end(),
                                 [&](const RenderRequest& r) { return position(Key::of(r)) > f; });
  RenderRequest request;
  request.page = key.page;
  request.kind = key.kind;
  request.tile = key.tile;
  request.scale = std::bit_cast<float>(key.scale_bits);
  request.generation = key.generation;
  request.interpreter_switch = key.interpreter_switch;
  pending.insert(at, request);
}

std::optional<RenderRequest> WorkQueue::pop() {
  const std::lock_guard lock(mutex_);
  State& s = state_;
  // No new work is handed out while the uncollected results fill either budget, so pending
  // requests wait until the owner takes some.
  if (s.closed || s.completed.size() >= s.count_budget || s.completed_bytes >= s.byte_budget ||
      s.pending.empty()) {
    return std::nullopt;
  }
  RenderRequest request = std::move(s.pending.back());
  s.pending.pop_back();
  s.in_flight.insert(Key::of(request));
  return request;
}

// True means the key is no longer wanted or the queue is closed, and its in-flight mark is already
// gone; the caller can drop the job.
bool WorkQueue::cancel_obsolete(const Key& key) {
  const std::lock_guard lock(mutex_);
  if (state_.closed || state_.wanted.empty() || !state_.wanted.contains(key)) {
    state_.in_flight.erase(key);
    return true;
  }
  return false;
}

void WorkQueue::finish_inline(const Key& key) {
  const std::lock_guard lock(mutex_);
  state_.in_flight.erase(key);
}

// Blocks until the result fits. Returns true only when the queue is closed; false covers both a
// stored result and one dropped as unwanted or stale. Each wake-up repeats all the checks, because
// the wanted list and the tokens may change during the wait.
bool WorkQueue::send_valid_with_tokens(RenderedPage result, std::vector<Token> tokens) {
  const std::size_t size = result_size(result);
  std::unique_lock lock(mutex_);
  State& s = state_;
  const Key key = result.key;
  for (;;) {
    if (s.closed) {
      s.in_flight.erase(key);
      return true;
    }
    if (s.wanted.empty() || !s.wanted.contains(key)) {
      s.in_flight.erase(key);
      return false;
    }
    if (!tokens_hold(tokens)) {
      s.retry(key);
      lock.unlock();
      changed_.notify_all();
      return false;
    }
    // An empty list accepts a result of any size. With a budget of 1,000 bytes, one of 5,000 would
    // otherwise wait forever.
    if (s.completed.size() < s.count_budget &&
        (s.completed.empty() || add_sat64(s.completed_bytes, size) <= s.byte_budget)) {
      break;
    }
    changed_.wait_for(lock, ROOM_WAIT);
  }
  s.in_flight.erase(key);
  s.completed_bytes = add_sat64(s.completed_bytes, size);
  s.completed.push_back(Completed{std::move(result), std::move(tokens), size});
  lock.unlock();
  changed_.notify_all();
  return false;
}

// Returns the in-flight keys that are no longer wanted, leaving their marks in place for whoever
// is working on them to clear.
std::vector<Key> WorkQueue::set_wanted(const std::vector<RenderRequest>& requests) {
  std::vector<Key> obsolete;
  {
    const std::lock_guard lock(mutex_);
    State& s = state_;
    if (s.closed) return obsolete;
    std::vector<RenderRequest> list;
    std::vector<Key> keys;
    std::unordered_map<Key, std::size_t, KeyHash> wanted;
    list.reserve(requests.size());
    keys.reserve(requests.size());
    for (const auto& r : requests) {
      Key k = Key::of(r);
      // A duplicate keeps its first place: A, B, A gives A position 0 and B position 1.
      if (wanted.emplace(k, list.size()).second) {
        list.push_back(r);
        keys.push_back(std::move(k));
      }
    }
    std::deque<Completed> kept;
    std::uint64_t bytes = 0;
    std::unordered_set<Key, KeyHash> waiting;
    for (auto& c : s.completed) {
      // A wanted result with a stale token is left out of waiting too, so the loop below queues
      // its request again.
      if (wanted.contains(c.result.key) && tokens_hold(c.tokens)) {
        bytes = add_sat64(bytes, c.bytes);
        waiting.insert(c.result.key);
        kept.push_back(std::move(c));
      }
    }
    s.completed = std::move(kept);
    s.completed_bytes = bytes;
    for (const auto& k : s.in_flight) {
      if (!wanted.contains(k)) obsolete.push_back(k);
    }
    s.wanted = std::move(wanted);
    s.pending.clear();
    // Filled backwards because pop takes from the back: A, B, C is stored as C, B, A. Keys already
    // in flight or finished are skipped, so no page is rendered twice.
    for (std::size_t i = list.size(); i-- > 0;) {
      if (s.in_flight.contains(keys[i]) || waiting.contains(keys[i])) continue;
      s.pending.push_back(std::move(list[i]));
    }
  }
  changed_.notify_all();
  return obsolete;
}

std::optional<RenderedPage> WorkQueue::take_result() {
  std::optional<RenderedPage> out;
  std::size_t removed = 0;
  {
    const std::lock_guard lock(mutex_);
    State& s = state_;
    // Takes the entry with the lowest position. If its tokens fail, it is requeued and the search
    // starts over, so one call may remove several entries.
    while (!s.completed.empty()) {
      ++removed;
      std::size_t best = 0;
      std::size_t best_pos = s.position(s.completed[0].result.key);
      for (std::size_t i = 1; i < s.completed.size(); ++i) {
        const std::size_t p = s.position(s.completed[i].result.key);
        if (p < best_pos) {
          best = i;
          best_pos = p;
        }
      }
      Completed entry = std::move(s.completed[best]);
      s.completed.erase(s.completed.begin() + static_cast<std::ptrdiff_t>(best));
      s.completed_bytes = sub_floor(s.completed_bytes, entry.bytes);
      const bool is_wanted = s.wanted.contains(entry.result.key);
      if (is_wanted && tokens_hold(entry.tokens)) {
        out = std::move(entry.result);
        break;
      }
      if (is_wanted) s.retry(entry.result.key);
    }
  }
  // One result gone is room for one waiting sender: waking them all for it made every one of
  // them queue for the lock, and the owner's next call queued behind them. A sender woken
  // whose result does not fit waits again; the next result taken wakes the next one.
  if (removed == 1) {
    changed_.notify_one();
  } else if (removed > 1) {
    changed_.notify_all();
  }
  return out;
}

// Never waits for room, unlike send_valid_with_tokens: it evicts results from the back and
// requeues their requests until the failure fits or the list is empty.
void WorkQueue::push_failure(RenderedPage result) {
  {
    const std::lock_guard lock(mutex_);
    State& s = state_;
    s.in_flight.erase(result.key);
    if (s.closed || s.wanted.empty() || !s.wanted.contains(result.key)) return;
    const std::size_t size = add_sat(RESULT_RECORD, result.error ? result.error->capacity() : 0);
    while (!s.completed.empty() && (s.completed.size() >= s.count_budget ||
                                    add_sat64(s.completed_bytes, size) > s.byte_budget)) {
      Completed evicted = std::move(s.completed.back());
      s.completed.pop_back();
      s.completed_bytes = sub_floor(s.completed_bytes, evicted.bytes);
      s.retry(evicted.result.key);
    }
    s.completed_bytes = add_sat64(s.completed_bytes, size);
    // Placed at the front because eviction starts from the back, so a later failure pushes out
    // other results first.
    s.completed.push_front(Completed{std::move(result), {}, size});
  }
  changed_.notify_all();
}

bool WorkQueue::has_pending() const {
  const std::lock_guard lock(mutex_);
  return !state_.closed && !state_.pending.empty();
}

std::size_t WorkQueue::pending_count() const {
  const std::lock_guard lock(mutex_);
  return state_.closed ? 0 : state_.pending.size();
}

// The in-flight marks stay; blocked senders wake, see closed and erase their own.
void WorkQueue::close() {
  {
    const std::lock_guard lock(mutex_);
    state_.closed = true;
    state_.pending.clear();
    state_.wanted.clear();
    state_.completed.clear();
    state_.completed_bytes = 0;
  }
  changed_.notify_all();
}

void WorkQueue::retry(const Key& key) {
  {
    const std::lock_guard lock(mutex_);
    state_.retry(key);
  }
  changed_.notify_all();
}

// Copied under one lock, so the lists and counts belong to the same moment. Pending keys come out
// least urgent first, as stored.
WorkQueue::Snapshot WorkQueue::snapshot() const {
  const std::lock_guard lock(mutex_);
  Snapshot out;
  for (const auto& r : state_.pending) out.pending.push_back(Key::of(r));
  for (const auto& c : state_.completed) out.completed.push_back(c.result.key);
  out.in_flight = state_.in_flight.size();
  out.completed_bytes = state_.completed_bytes;
  out.closed = state_.closed;
  return out;
}

// The queue held so far is closed before it is replaced, or its senders could go on waiting for a
// receiver that is gone.
ResultReceiver& ResultReceiver::operator=(ResultReceiver&& other) noexcept {
  if (this != &other) {
    if (queue_) queue_->close();
    queue_ = std::move(other.queue_);
  }
  return *this;
}

ResultReceiver::~ResultReceiver() {
  if (queue_) queue_->close();
}

}  // namespace folium_render::raster::work_queue
