// The page reads made after the open on a thread of its own, handed to the document's owner
// without waiting; a document closed before they are made asks them to stop.

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "folium/engine/document.hpp"

namespace folium_engine {

struct LaterReads::State {
  std::mutex mutex;
  std::condition_variable arrived;
  std::optional<PageReads> value;
  bool ended = false;
  std::stop_source stop;
};

namespace {

void read_into(LaterReads::State& state, const LaterReads::Reading& reading) {
  std::optional<PageReads> reads;
  try {
    reads = reading(state.stop.get_token());
  } catch (...) {
    // A fault gives empty reads rather than leaving them pending for ever.
    reads.reset();
  }
  {
    std::lock_guard lock(state.mutex);
    state.value = std::move(reads);
    state.ended = true;
  }
  state.arrived.notify_all();
}

}  // namespace

LaterReads::LaterReads(Reading reading) : state_(std::make_shared<State>()) {
  auto shared = std::make_shared<const Reading>(std::move(reading));
  try {
    std::thread([state = state_, shared] { read_into(*state, *shared); }).detach();
  } catch (const std::system_error&) {
    read_into(*state_, *shared);
  }
}

LaterReads& LaterReads::operator=(LaterReads&& other) noexcept {
  if (this != &other) {
    stop();
    state_ = std::move(other.state_);
  }
  return *this;
}

void LaterReads::stop() {
  if (state_) state_->stop.request_stop();
}

void LaterReads::cancel() {
  stop();
  state_.reset();
}

bool LaterReads::try_take(std::optional<PageReads>& out) {
  if (!state_) return false;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->ended) return false;
    out = std::move(state_->value);
  }
  state_.reset();
  return true;
}

std::optional<PageReads> LaterReads::wait() {
  if (!state_) return std::nullopt;
  std::optional<PageReads> out;
  {
    std::unique_lock lock(state_->mutex);
    state_->arrived.wait(lock, [&] { return state_->ended; });
    out = std::move(state_->value);
  }
  state_.reset();
  return out;
}

}  // namespace folium_engine
