#include "folium/platform/processors.hpp"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace folium_platform {

unsigned usable_processors() noexcept {
  // A fixed cpu_set_t holds 1,024 processors; a larger machine's mask needs a larger set, so
  // the set grows until the system takes it.
  for (int count = 1024; count <= (1 << 16); count *= 2) {
    cpu_set_t* set = CPU_ALLOC(count);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(count);
    CPU_ZERO_S(size, set);
    if (sched_getaffinity(0, size, set) == 0) {
      const int usable = CPU_COUNT_S(size, set);
      CPU_FREE(set);
      if (usable > 0) return static_cast<unsigned>(usable);
      break;
    }
    const bool too_small = errno == EINVAL;
    CPU_FREE(set);
    if (!too_small) break;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 0;
}

}  // namespace folium_platform
