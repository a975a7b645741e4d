#pragma once
// One value handed from one worker thread to the frame logic. Either end may go first: a
// value sent to a receiver that is gone stays in the shared channel and is freed with it,
// and a sender that goes without sending closes the channel, so the receiver learns that
// nothing will come.

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace folium_ui {

template <class T>
class OneValueChannel {
 public:
  enum class Poll : std::uint8_t { Empty, Ready, Closed };

  // The first value sent is the one received; later ones are dropped.
  void send(T value) {
    std::lock_guard lock(lock_);
    if (!value_) value_ = std::move(value);
  }
  // Marks the sending side gone; a receiver that finds no value then reports it.
  void close_sender() {
    std::lock_guard lock(lock_);
    closed_ = true;
  }
  Poll try_receive(std::optional<T>& out) {
    std::lock_guard lock(lock_);
    if (value_) {
      out = std::move(value_);
      value_.reset();
      return Poll::Ready;
    }
    return closed_ ? Poll::Closed : Poll::Empty;
  }

 private:
  std::mutex lock_;
  std::optional<T> value_;
  bool closed_ = false;
};

}  // namespace folium_ui
