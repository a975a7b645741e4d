// Values made after the open on a thread of their own, handed to the document's owner
// without waiting; a document closed before they are made asks them to stop.

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "folium/crypt/libcrypto.hpp"
#include "folium/engine/document.hpp"

namespace folium_engine {

void LaterStart::release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  changed_.notify_all();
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
  // Nobody joins this thread: a process may exit while it ends, so what libcrypto keeps for
  // it (the signatures' digests run here) goes before the value is handed over.
  folium_crypt::release_thread_state();
  {
    std::lock_guard lock(state.mutex);
    state.value = std::move(value);
    state.ended = true;
  }
  state.arrived.notify_all();
}

}  // namespace

template <class T>
Later<T>::Later(Reading reading, std::shared_ptr<LaterStart> start)
    : state_(std::make_shared<State>()) {
  state_->start = std::move(start);
  auto shared = std::make_shared<const Reading>(std::move(reading));
  try {
    std::thread([state = state_, shared] { make_into(*state, *shared); }).detach();
  } catch (const std::system_error&) {
    if (state_->start) state_->start->release();
    make_into(*state_, *shared);
  }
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
  if (state_) state_->stop.request_stop();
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
