#include "folium/platform/memory.hpp"

#include <malloc.h>

namespace folium_platform {

void keep_working_memory() noexcept {
  // Setting either value turns off the C library's own threshold adjustment, so both are set.
  mallopt(M_MMAP_THRESHOLD, 2 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
}

void give_back_free_memory() noexcept { malloc_trim(0); }

}  // namespace folium_platform
