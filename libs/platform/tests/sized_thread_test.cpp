// A thread given the stack its work asks for, joined by its owner.

#include <pthread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <thread>

#include "folium/platform/sized_thread.hpp"

namespace folium_platform {
namespace {

std::size_t own_stack_size() {
  pthread_attr_t attr;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
  }
  return size;
}

// The body runs with the stack asked for, and the end of the owner's handle waits for the
// body (a detached thread would still be running when the handle goes); a body that throws
// ends its thread without taking the process with it; a moved handle is the one that joins.
TEST(SizedThread, RunsWithItsStackAndIsJoinedByItsOwner) {
  struct Case {
    std::size_t stack;
    bool throws;
  };
  for (const Case& c : {Case{std::size_t{64} << 20, false}, Case{std::size_t{1} << 30, false},
                        Case{std::size_t{64} << 20, true}}) {
    std::atomic<std::size_t> seen{0};
    std::atomic<bool> ended{false};
    {
      auto started = SizedThread::start(c.stack, [&] {
        seen = own_stack_size();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ended = true;
        if (c.throws) throw std::runtime_error("the body failed");
      });
      ASSERT_TRUE(started) << c.stack;
      SizedThread moved = std::move(*started);
      EXPECT_FALSE(started->joinable());
      EXPECT_TRUE(moved.joinable());
    }
    EXPECT_TRUE(ended) << c.stack;
    EXPECT_GE(seen.load(), c.stack) << c.stack;
  }
}

// A stack the system cannot give is refused with its error number, and nothing runs.
TEST(SizedThread, AStackTheSystemRefusesIsAnError) {
  std::atomic<bool> ran{false};
  auto started = SizedThread::start(1, [&] { ran = true; });
  ASSERT_FALSE(started);
  EXPECT_NE(started.error(), 0);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace folium_platform
