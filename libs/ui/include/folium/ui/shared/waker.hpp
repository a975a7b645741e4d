#pragma once
// Waking the frame loop from another thread: a worker that finished (a file read, a scan,
// a check) asks for a repaint instead of waiting for the next input event.

#include <functional>
#include <memory>
#include <mutex>

#include "folium/ui/forward.hpp"

namespace folium_ui {

// A wake-up that another thread may call; inert once `shutdown` ran, so a worker that
// outlives the window never reaches a destroyed context.
class Waker {
 public:
  explicit Waker(std::function<void()> wake) : wake_(std::move(wake)) {}
  void wake();
  void shutdown();

 private:
  std::mutex lock_;
  std::function<void()> wake_;
};
// A waker that asks `ctx` for a repaint and wakes its loop.
std::shared_ptr<Waker> context_waker(loom_ui::gui::Context& ctx);

}  // namespace folium_ui
