#pragma once
// One value handed from a worker thread to the frame logic; the frame never waits for it.
// Either end may go first: a value sent to a receiver that is gone stays in the shared
// mailbox and is freed with it, and a sender that goes without sending closes it, so the
// receiver learns that nothing will come.

#include <mutex>
#include <optional>
#include <utility>

namespace folium_ui {

template <class T>
class Mailbox {
 public:
  enum class Poll { Empty, Ready, Closed };
  void send(T value) {
    std::lock_guard lock(lock_);
    value_ = std::move(value);
  }
  // The worker is gone; a frame that then finds no value reports it.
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
