/*
 * A detached thread keeps the list of running scripts, raises the flag of each one past its
 * deadline and asks its context to interrupt. watch and unwatch share that list with the loop
 * under one mutex. The loop sleeps until the nearest deadline, or without a limit while none is
 * pending, and a newly added run wakes it to work that out again.
 */
#include "watchdog.hpp"

#include <js/Interrupt.h>
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace folium_js::detail {
namespace {

class Watchdog {
 public:
  void add(const Watched& run) {
    std::lock_guard lock(mutex_);
    if (!started_) {
      started_ = true;
      std::thread([this] { loop(); }).detach();
    }
    runs_.push_back(run);
    wake_.notify_one();
  }

  void remove(JSContext* cx) {
    std::lock_guard lock(mutex_);
    std::erase_if(runs_, [cx](const Watched& w) { return w.cx == cx; });
  }

 private:
  void loop() {
    pthread_setname_np(pthread_self(), "folium-js-watch");
    std::unique_lock lock(mutex_);
    for (;;) {
      const auto now = std::chrono::steady_clock::now();
      auto next = std::chrono::steady_clock::time_point::max();
      for (auto it = runs_.begin(); it != runs_.end();) {
        if (it->deadline <= now) {
          // The flag goes up before the request, so code run by the interrupt already finds it
          // set.
          it->expired->store(true);
          JS_RequestInterruptCallback(it->cx);
          it = runs_.erase(it);
        } else {
          next = std::min(next, it->deadline);
          ++it;
        }
      }
      if (next == std::chrono::steady_clock::time_point::max()) {
        wake_.wait(lock);
      } else {
        wake_.wait_until(lock, next);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Watched> runs_;
  bool started_ = false;
};

// Never destroyed: the thread waits on it until the process ends.
Watchdog& watchdog() {
  static Watchdog* instance = new Watchdog;
  return *instance;
}

}  // namespace

void watch(const Watched& run) { watchdog().add(run); }

void unwatch(JSContext* cx) { watchdog().remove(cx); }

}  // namespace folium_js::detail
