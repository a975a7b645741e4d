// Signals reach the watch's handler as ordinary calls, a second watch is refused while one
// runs, and the handlers from before come back when the watch ends.

#include "folium/platform/signals.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <mutex>
#include <vector>

namespace {

std::atomic<int> g_before_calls{0};
void before_handler(int) { ++g_before_calls; }

TEST(SignalWatch, SignalsBecomeCallsAndTheOldHandlersComeBack) {
  struct sigaction mine {};
  mine.sa_handler = before_handler;
  sigemptyset(&mine.sa_mask);
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGUSR2, &mine, &saved), 0);
  {
    std::mutex mutex;
    std::vector<int> seen;
    std::promise<void> two;
    auto watch = folium_platform::SignalWatch::start({SIGUSR2, SIGHUP}, [&](int signal) {
      std::lock_guard lock(mutex);
      seen.push_back(signal);
      if (seen.size() == 2) two.set_value();
    });
    ASSERT_TRUE(watch);
    auto second = folium_platform::SignalWatch::start({SIGUSR2}, [](int) {});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, EBUSY);

    ASSERT_EQ(std::raise(SIGUSR2), 0);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    ASSERT_EQ(two.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen, (std::vector<int>{SIGUSR2, SIGHUP}));
    EXPECT_EQ(g_before_calls.load(), 0);
  }
  // The watch is gone: the handler from before takes the signal again, and a new watch
  // may start.
  ASSERT_EQ(std::raise(SIGUSR2), 0);
  EXPECT_EQ(g_before_calls.load(), 1);
  EXPECT_TRUE(folium_platform::SignalWatch::start({}, [](int) {}));
  ::sigaction(SIGUSR2, &saved, nullptr);
}

}  // namespace
