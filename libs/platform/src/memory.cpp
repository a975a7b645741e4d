#include "folium/platform/memory.hpp"

#include "folium/platform/rest_threshold.hpp"
#include "folium/platform/walk_once.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdlib>

namespace folium_platform {

namespace {

constexpr detail::TrimThresholds THRESHOLDS{};

void set_trim_threshold(std::size_t threshold) {
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(threshold));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A free of at least 64 KiB is what makes the C library look at the freeing thread's arena
// top (smaller frees go to its caches); the block comes from that thread's arena.
void free_a_large_block() {
  constexpr std::size_t LOOK_AT_TOP = std::size_t{128} << 10;
  void* volatile block = std::malloc(LOOK_AT_TOP);
  std::free(block);
}

detail::RestThreshold& rest_threshold() {
  static detail::RestThreshold rest(THRESHOLDS, set_trim_threshold);
  return rest;
}
#endif

}  // namespace

void keep_working_memory() noexcept {
  // Setting either value turns off the C library's own threshold adjustment, so both are set.
  mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
  // A thread's arena gives the free memory at its top back only as it frees, and only above
  // this threshold. Low (256 KiB), every page a render worker drew freed its working memory
  // back to the system and faulted it in again for the next: wheel-scrolling cost 27 to 31 %
  // of a core against 23 to 26 % at 32 MiB. High, the arenas that ended workers left behind
  // kept their last megabytes (20 MiB after ten tabs opened and closed): so threads give
  // their tops back when they rest instead (`give_back_thread_memory`).
  set_trim_threshold(THRESHOLDS.working);
}

void detail::RestThreshold::rest(void (*give)()) noexcept {
  {
    std::lock_guard lock(mutex_);
    if (resting_++ == 0) set_(thresholds_.resting);
  }
  give();
  std::lock_guard lock(mutex_);
  if (--resting_ == 0) set_(thresholds_.working);
}

std::size_t detail::RestThreshold::resting_threads() const noexcept {
  std::lock_guard lock(mutex_);
  return resting_;
}

void give_back_thread_memory() noexcept {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // A sanitizer serves every allocation itself: the C library's arenas hold nothing.
#else
  rest_threshold().rest(free_a_large_block);
#endif
}

void give_back_free_memory() noexcept {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // A sanitizer serves every allocation itself, so the C library's heap holds nothing to
  // give back; its first use would set that heap up, and two threads doing so at once
  // fault inside the C library.
#else
  give_back_thread_memory();
  malloc_trim(0);
#endif
}

void give_back_free_memory_once() noexcept {
  static std::atomic<unsigned> asked{0};
  detail::walk_once(asked, [] { give_back_free_memory(); });
}

void detail::walk_once(std::atomic<unsigned>& asked, void (*walk)()) noexcept {
  if (asked.fetch_add(1, std::memory_order_acq_rel) != 0) return;
  for (;;) {
    unsigned seen = asked.load(std::memory_order_acquire);
    walk();
    // Whoever asked during the walk may have freed more after it passed their blocks.
    if (asked.compare_exchange_strong(seen, 0, std::memory_order_acq_rel)) return;
  }
}

}  // namespace folium_platform
