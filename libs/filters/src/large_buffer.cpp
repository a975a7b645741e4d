/*
 * Asks Linux to back large buffers with huge pages, narrowing the range to whole 2 MiB blocks; on
 * other systems it does nothing.
 */
#include "folium/filters/large_buffer.hpp"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace folium_filters {

void advise_large(void* data, std::size_t bytes) noexcept {
#ifdef __linux__
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (data == nullptr || bytes < 4 * kHuge) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // Rounding the start up and the end down keeps neighbouring memory out of the hint.
  const std::uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t to = (begin + bytes) & ~(kHuge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void advise_large(std::vector<std::uint8_t>& out) noexcept {
  advise_large(out.data(), out.capacity());
}

}  // namespace folium_filters
