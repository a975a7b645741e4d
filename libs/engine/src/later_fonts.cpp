// The font list read after the open on a thread of its own, handed to the document's
// owner without waiting.

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "folium/engine/document.hpp"

namespace folium_engine {

// Shared by the owner and the reading thread, so it outlives whichever lets go first. `value` and
// `ended` are guarded by the mutex.
struct LaterFonts::State {
  std::mutex mutex;
  std::condition_variable arrived;
  std::optional<Fonts> value;
  bool ended = false;
  std::stop_source stop;
};

namespace {

void read_into(LaterFonts::State& state, const LaterFonts::Reading& reading) {
  std::optional<LaterFonts::Fonts> fonts;
  try {
    fonts = reading(state.stop.get_token());
  } catch (...) {
    // A fault lists no fonts rather than leaving the list pending for ever.
    fonts = LaterFonts::Fonts();
  }
  {
    std::lock_guard lock(state.mutex);
    state.value = std::move(fonts);
    state.ended = true;
  }
  state.arrived.notify_all();
}

}  // namespace

// The reading is shared rather than moved into the thread, because the fallback below still needs
// it if no thread starts; the constructor then returns only once the reading is done.
LaterFonts::LaterFonts(Reading reading) : state_(std::make_shared<State>()) {
  auto shared = std::make_shared<const Reading>(std::move(reading));
  try {
    std::thread([state = state_, shared] { read_into(*state, *shared); }).detach();
  } catch (const std::system_error&) {
    read_into(*state_, *shared);
  }
}

// The reading being replaced is asked to stop but not waited for.
LaterFonts& LaterFonts::operator=(LaterFonts&& other) noexcept {
  if (this != &other) {
    stop();
    state_ = std::move(other.state_);
  }
  return *this;
}

void LaterFonts::stop() {
  if (state_) state_->stop.request_stop();
}

// Gives nothing while the reading runs, and also once the value has been taken, since taking it
// drops the state.
std::optional<LaterFonts::Fonts> LaterFonts::try_take() {
  if (!state_) return std::nullopt;
  std::optional<Fonts> out;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->ended) return std::nullopt;
    out = std::move(state_->value);
  }
  state_.reset();
  if (!out) out = Fonts();
  return out;
}

// Blocks until the reading ends, even after `stop`; with no state left it returns an empty list at
// once.
LaterFonts::Fonts LaterFonts::wait() {
  if (!state_) return {};
  std::optional<Fonts> out;
  {
    std::unique_lock lock(state_->mutex);
    state_->arrived.wait(lock, [&] { return state_->ended; });
    out = std::move(state_->value);
  }
  state_.reset();
  return out ? std::move(*out) : Fonts();
}

}  // namespace folium_engine
