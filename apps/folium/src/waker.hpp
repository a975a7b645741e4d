#pragma once
// The one handle other threads get on the window: it wakes the frame loop while the
// window exists and does nothing after shutdown. Safe from any thread.

#include <GLFW/glfw3.h>

#include <mutex>

namespace folium {

struct Waker {
  std::mutex lock;
  bool alive = true;
  void wake() {
    std::lock_guard l(lock);
    if (alive) glfwPostEmptyEvent();
  }
  void shutdown() {
    std::lock_guard l(lock);
    alive = false;
  }
};

}  // namespace folium
