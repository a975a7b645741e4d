// Values made after the open on a thread of their own, handed to the document's owner
// without waiting; a document closed before they are made asks them to stop. The threads
// (each making, and the watch of a start's deadline) are service jobs of one jobs service
// that the held values own: each runs on a thread of its own, as a making may wait for
// another's value and so must never queue behind it, and the service stops and joins them
// within its deadline when the process ends.

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "folium/crypt/libcrypto.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/jobs.hpp"

namespace folium_engine {

namespace {

// The held values' service; made with the first value held back, ended with the process
// (its destructor stops what is still running and waits a short deadline for it).
jobs::Jobs& held_values() {
  static jobs::Jobs service(1);
  return service;
}

}  // namespace

void LaterStart::release() {
  std::vector<Held> go;
  {
    std::lock_guard lock(mutex_);
    released_ = true;
    go.swap(held_);
  }
  changed_.notify_all();
  for (Held& h : go) h.go(!h.stop.stop_requested());
}

void LaterStart::hold(Held held) {
  bool now = false;
  bool watch_it = false;
  std::shared_ptr<LaterStart> self = weak_from_this().lock();
  {
    std::lock_guard lock(mutex_);
    // Without an owner to keep it alive no thread can watch the deadline: the work then
    // starts its thread at once, and that thread waits for the release itself.
    now = released_ || !self;
    if (!now) {
      held_.push_back(std::move(held));
      watch_it = !watching_;
      watching_ = true;
    }
  }
  if (now) {
    held.go(!held.stop.stop_requested());
    return;
  }
  if (!watch_it) return;
  std::weak_ptr<LaterStart> weak = self;
  auto watching = held_values().service(
      "later-deadline", [self = std::move(self)](const jobs::Token&) { self->watch(); },
      // The service stopping (the process ends): what is still held ends unmade, which
      // also ends the watch.
      [weak] {
        auto start = weak.lock();
        if (!start) return;
        std::vector<Held> dropped;
        {
          std::lock_guard lock(start->mutex_);
          dropped.swap(start->held_);
        }
        start->changed_.notify_all();
        for (Held& h : dropped) h.go(false);
      });
  if (!watching) {
    // No thread to wait for the deadline: the work is let go now rather than never.
    {
      std::lock_guard lock(mutex_);
      watching_ = false;
    }
    release();
  }
}

void LaterStart::drop_stopped() {
  std::vector<Held> dropped;
  {
    std::lock_guard lock(mutex_);
    const auto kept = std::stable_partition(held_.begin(), held_.end(),
                                            [](const Held& h) { return !h.stop.stop_requested(); });
    dropped.assign(std::make_move_iterator(kept), std::make_move_iterator(held_.end()));
    held_.erase(kept, held_.end());
  }
  if (dropped.empty()) return;
  changed_.notify_all();
  for (Held& h : dropped) h.go(false);
}

void LaterStart::watch() {
  std::unique_lock lock(mutex_);
  (void)changed_.wait_until(lock, deadline_, [this] { return released_ || held_.empty(); });
  watching_ = false;
  // Past the deadline with work still held: it is let go. Released, or nothing left to let go
  // (all of it dropped), the watch just ends.
  const bool due = !released_ && !held_.empty();
  lock.unlock();
  if (due) release();
}

bool LaterStart::released() const {
  std::lock_guard lock(mutex_);
  return released_;
}

void LaterStart::await(const std::stop_token& stop) const {
  std::unique_lock lock(mutex_);
  (void)changed_.wait_until(lock, stop, deadline_, [this] { return released_; });
}

template <class T>
struct Later<T>::State {
  std::mutex mutex;
  std::condition_variable arrived;
  std::optional<T> value;
  bool ended = false;
  std::stop_source stop;
  std::shared_ptr<LaterStart> start;
};

namespace {

// Hands `value` (nothing for a making that failed or never began) to whoever waits.
template <class State>
void hand_over(State& state, decltype(State::value) value) {
  {
    std::lock_guard lock(state.mutex);
    state.value = std::move(value);
    state.ended = true;
  }
  state.arrived.notify_all();
}

template <class State, class Reading>
void make_into(State& state, const Reading& reading) {
  decltype(state.value) value;
  try {
    if (state.start) state.start->await(state.stop.get_token());
    // A document closed while its reading was held back ends it unread.
    if (!state.stop.stop_requested()) value = reading(state.stop.get_token());
  } catch (...) {
    // A fault gives nothing rather than leaving the value pending for ever.
    value.reset();
  }
  // A thread still running when the service's deadline passes is let go, and the process
  // may exit while it ends, so what libcrypto keeps for it (the signatures' digests run
  // here) goes before the value is handed over.
  folium_crypt::release_thread_state();
  hand_over(state, std::move(value));
}

template <class State, class Reading>
void start_making(const std::shared_ptr<State>& state,
                  const std::shared_ptr<const Reading>& reading) {
  auto making = held_values().service(
      "later-value", [state, reading](const jobs::Token&) { make_into(*state, *reading); },
      // The service stopping asks the making to stop, as closing its document does.
      [state] { state->stop.request_stop(); });
  if (making) return;
  // The process is ending: the value is not made.
  if (held_values().shut_down()) return hand_over(*state, decltype(state->value)());
  // No thread: the value is made here.
  if (state->start) state->start->release();
  make_into(*state, *reading);
}

}  // namespace

template <class T>
Later<T>::Later(Reading reading, std::shared_ptr<LaterStart> start)
    : state_(std::make_shared<State>()) {
  state_->start = std::move(start);
  auto shared = std::make_shared<const Reading>(std::move(reading));
  if (!state_->start) {
    start_making(state_, shared);
    return;
  }
  // Held until the start lets it go. The held work keeps the state only while it waits: once
  // it runs or is dropped, the start no longer holds the reading (nor what it captured).
  state_->start->hold(
      LaterStart::Held{state_->stop.get_token(), [state = state_, shared](bool run) {
                         // Stopped before it began: it ends unmade.
                         if (run)
                           start_making(state, shared);
                         else
                           hand_over(*state, std::nullopt);
                       }});
}

template <class T>
Later<T>& Later<T>::operator=(Later&& other) noexcept {
  if (this != &other) {
    stop();
    state_ = std::move(other.state_);
  }
  return *this;
}

template <class T>
void Later<T>::stop() {
  if (!state_) return;
  state_->stop.request_stop();
  // A making still held lets go of its reading now, not at its release or deadline.
  if (state_->start) state_->start->drop_stopped();
}

template <class T>
void Later<T>::cancel() {
  stop();
  state_.reset();
}

template <class T>
bool Later<T>::try_take(std::optional<T>& out) {
  if (!state_) return false;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->ended) return false;
    out = std::move(state_->value);
  }
  state_.reset();
  return true;
}

template <class T>
std::optional<T> Later<T>::wait() {
  if (!state_) return std::nullopt;
  if (state_->start) state_->start->release();
  std::optional<T> out;
  {
    std::unique_lock lock(state_->mutex);
    state_->arrived.wait(lock, [&] { return state_->ended; });
    out = std::move(state_->value);
  }
  state_.reset();
  return out;
}

template class Later<LaterFonts::Fonts>;
template class Later<PageReads>;
template class Later<folium_render::inspect::SummaryParts>;

std::optional<LaterFonts::Fonts> LaterFonts::try_take() {
  std::optional<Fonts> out;
  if (!later_.try_take(out)) return std::nullopt;
  return out ? std::move(out) : Fonts();
}

LaterFonts::Fonts LaterFonts::wait() {
  auto out = later_.wait();
  return out ? std::move(*out) : Fonts();
}

}  // namespace folium_engine
