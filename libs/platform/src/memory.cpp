#include "folium/platform/memory.hpp"

#include "folium/platform/walk_once.hpp"

#include <malloc.h>

#include <atomic>

namespace folium_platform {

void keep_working_memory() noexcept {
  // Setting either value turns off the C library's own threshold adjustment, so both are set.
  mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
  // A thread's arena gives the free memory at its top back only as it frees, and only above
  // this threshold: `malloc_trim` walks the free blocks inside every arena but leaves the
  // other threads' tops alone. Workers that end after their idle time leave their arenas
  // for the next threads with those tops still resident, so a high threshold kept every
  // arena's last few megabytes for good (ten tabs opened and closed held 20 MiB in arenas
  // of ended threads at 32 MiB, 4 MiB at 256 KiB). Page Down took as long either way: the
  // page images are mappings of their own, and a page's small blocks are reused from the
  // arena's free lists rather than from its top.
  mallopt(M_TRIM_THRESHOLD, 256 * 1024);
}

void give_back_free_memory() noexcept {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // A sanitizer serves every allocation itself, so the C library's heap holds nothing to
  // give back; its first use would set that heap up, and two threads doing so at once
  // fault inside the C library.
#else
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
