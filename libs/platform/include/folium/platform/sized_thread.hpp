#pragma once
// A thread with a stack of the size its work needs (a script engine's deep recursion),
// which the standard thread cannot be given. Its owner joins it: the destructor waits for
// the body to return, so an owner lets its body know first that it should end.

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>

namespace folium_platform {

class SizedThread {
 public:
  SizedThread() = default;
  SizedThread(SizedThread&& other) noexcept;
  SizedThread& operator=(SizedThread&& other) noexcept;
  SizedThread(const SizedThread&) = delete;
  SizedThread& operator=(const SizedThread&) = delete;
  ~SizedThread();

  // Runs `body` on a new thread whose stack is `stack` bytes (reserved, not committed: pages
  // are touched only as deep as the body goes); the system's error number when it refuses.
  // A body that throws ends its thread quietly.
  static std::expected<SizedThread, int> start(std::size_t stack, std::function<void()> body);

  // Waits for the body to return; nothing when no thread runs.
  void join();
  bool joinable() const { return started_; }

 private:
  unsigned long handle_ = 0;  // the pthread_t
  bool started_ = false;
};

}  // namespace folium_platform
