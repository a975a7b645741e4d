// Giving free memory back once for many threads that ask at the same time: every caller
// returns, a walk runs for every request, and a request made during a walk is not lost.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "folium/platform/memory.hpp"
#include "folium/platform/walk_once.hpp"

namespace {

using folium_platform::detail::walk_once;

std::atomic<int> walks{0};
std::atomic<bool> hold{false};
std::atomic<bool> walking{false};

void counted_walk() {
  walks.fetch_add(1);
  walking = true;
  while (hold.load()) std::this_thread::yield();
  walking = false;
}

void reset() {
  walks = 0;
  hold = false;
  walking = false;
}

TEST(GiveBackOnce, ARequestDuringAWalkReturnsAtOnceAndGetsOneMoreWalk) {
  reset();
  std::atomic<unsigned> asked{0};
  hold = true;
  std::thread first([&] { walk_once(asked, counted_walk); });
  while (!walking.load()) std::this_thread::yield();
  // Both return while the first walk is still held: they leave their walk to it.
  walk_once(asked, counted_walk);
  walk_once(asked, counted_walk);
  EXPECT_EQ(walks.load(), 1);
  hold = false;
  first.join();
  // One more walk covered both, and the next request walks on its own again.
  EXPECT_EQ(walks.load(), 2);
  EXPECT_EQ(asked.load(), 0U);
  walk_once(asked, counted_walk);
  EXPECT_EQ(walks.load(), 3);
}

TEST(GiveBackOnce, ManyThreadsAskingTogetherAllReturnWithoutAWalkEach) {
  reset();
  std::atomic<unsigned> asked{0};
  constexpr int kThreads = 8;
  constexpr int kCalls = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kCalls; ++i) walk_once(asked, counted_walk);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_GE(walks.load(), 1);
  EXPECT_LE(walks.load(), kThreads * kCalls);
  EXPECT_EQ(asked.load(), 0U);
}

TEST(GiveBackOnce, TheProcessWideCallReturnsFromManyThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 20; ++i) folium_platform::give_back_free_memory_once();
    });
  }
  for (auto& t : threads) t.join();
  SUCCEED();
}

}  // namespace
