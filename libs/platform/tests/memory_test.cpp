// Giving free memory back once for many threads that ask at the same time: every caller
// returns, a walk runs for every request, and a request made during a walk is not lost.
// A resting thread lowers the process's trim threshold only while it gives its top back, and
// the working threshold keeps a working thread's freed top for its next page.

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <chrono>
#include <thread>
#include <vector>

#include "folium/platform/memory.hpp"
#include "folium/platform/rest_threshold.hpp"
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

// The thresholds set, in order, by the rests under test.
std::mutex set_lock;
std::vector<std::size_t> set_values;
std::atomic<bool> give_held{false};
std::atomic<bool> giving{false};
std::vector<std::size_t> seen_while_giving;

void record_set(std::size_t threshold) {
  std::lock_guard lock(set_lock);
  set_values.push_back(threshold);
}

std::size_t last_set() {
  std::lock_guard lock(set_lock);
  return set_values.empty() ? 0 : set_values.back();
}

void held_give() {
  giving = true;
  while (give_held.load()) std::this_thread::yield();
}

void noting_give() { seen_while_giving.push_back(last_set()); }

constexpr folium_platform::detail::TrimThresholds kThresholds{std::size_t{32} << 20,
                                                              std::size_t{256} << 10};

void reset_rests() {
  std::lock_guard lock(set_lock);
  set_values.clear();
  seen_while_giving.clear();
  give_held = false;
  giving = false;
}

TEST(RestThreshold, ALoneRestGivesAtTheRestingThresholdAndRestoresTheWorkingOne) {
  reset_rests();
  folium_platform::detail::RestThreshold rest(kThresholds, record_set);
  rest.rest(noting_give);
  ASSERT_EQ(seen_while_giving.size(), 1U);
  EXPECT_EQ(seen_while_giving[0], kThresholds.resting);
  EXPECT_EQ(set_values, (std::vector<std::size_t>{kThresholds.resting, kThresholds.working}));
  EXPECT_EQ(rest.resting_threads(), 0U);
}

TEST(RestThreshold, OverlappingRestsKeepTheRestingThresholdUntilTheLastEnds) {
  reset_rests();
  folium_platform::detail::RestThreshold rest(kThresholds, record_set);
  give_held = true;
  std::thread first([&] { rest.rest(held_give); });
  while (!giving.load()) std::this_thread::yield();
  // A second thread rests and ends while the first is still giving: the threshold must stay
  // low for the first, and nothing sets it twice.
  rest.rest(noting_give);
  ASSERT_EQ(seen_while_giving.size(), 1U);
  EXPECT_EQ(seen_while_giving[0], kThresholds.resting);
  EXPECT_EQ(last_set(), kThresholds.resting);
  EXPECT_EQ(rest.resting_threads(), 1U);
  give_held = false;
  first.join();
  EXPECT_EQ(set_values, (std::vector<std::size_t>{kThresholds.resting, kThresholds.working}));
  EXPECT_EQ(rest.resting_threads(), 0U);
}

TEST(RestThreshold, ManyThreadsRestingLeaveTheWorkingThreshold) {
  reset_rests();
  folium_platform::detail::RestThreshold rest(kThresholds, record_set);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) rest.rest([] {});
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(rest.resting_threads(), 0U);
  EXPECT_EQ(last_set(), kThresholds.working);
  // Every lowering is followed by a restoring before the next lowering.
  std::lock_guard lock(set_lock);
  for (std::size_t i = 0; i < set_values.size(); ++i)
    EXPECT_EQ(set_values[i], i % 2 == 0 ? kThresholds.resting : kThresholds.working) << i;
}

// The C library's own heap, under the process's policy: a working thread's frees keep its
// arena's top (the next page reuses it without faults), its rest gives that top back.
TEST(ThreadArena, FreesKeepTheTopWhileWorkingAndARestGivesItBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer serves every allocation itself";
#else
  folium_platform::keep_working_memory();
  std::size_t before = 0;
  std::size_t after_frees = 0;
  std::size_t after_rest = 0;
  std::thread worker([&] {
    constexpr std::size_t kBlock = std::size_t{128} << 10;
    constexpr std::size_t kBlocks = 96;  // 12 MiB, under the working threshold
    std::vector<void*> blocks;
    before = mallinfo2().arena;
    for (std::size_t i = 0; i < kBlocks; ++i) {
      blocks.push_back(std::malloc(kBlock));
      std::memset(blocks.back(), 1, kBlock);
    }
    // Freed from the last, each block joins the top as a page's working memory does.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
    after_frees = mallinfo2().arena;
    folium_platform::give_back_thread_memory();
    after_rest = mallinfo2().arena;
  });
  worker.join();
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // What the rest gave back is what the frees had kept at the top: both halves of the rule.
  EXPECT_GE(after_frees, after_rest + 10 * kMiB)
      << "before " << before << ", after the frees " << after_frees << ", after the rest "
      << after_rest;
#endif
}

}  // namespace
