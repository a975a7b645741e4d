#include "waker.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace folium {
namespace {

std::atomic<int> g_wakes{0};

// Without an initialised window system a real wake reports "not initialised": that
// shows the waker did call through, without needing a display.
void count_wakes(int code, const char*) {
  if (code == GLFW_NOT_INITIALIZED) ++g_wakes;
}

TEST(Waker, WakesFromAnyThreadWhileAliveAndIsInertAfterShutdown) {
  GLFWerrorfun previous = glfwSetErrorCallback(count_wakes);
  g_wakes = 0;
  auto waker = std::make_shared<Waker>();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([waker] {
      for (int i = 0; i < 25; ++i) waker->wake();
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(g_wakes, 100);

  // A thread that outlives the window keeps its handle; waking through it does nothing.
  waker->shutdown();
  std::thread late([waker] {
    for (int i = 0; i < 25; ++i) waker->wake();
  });
  late.join();
  EXPECT_EQ(g_wakes, 100);
  glfwSetErrorCallback(previous);
}

}  // namespace
}  // namespace folium
