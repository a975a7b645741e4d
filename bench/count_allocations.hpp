#pragma once
// Counts every allocation of the process, so a benchmark can show what a call allocates.
// It replaces the global allocation functions: include it in the one source file of a
// benchmark binary, and only there.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace folium_bench {

inline std::atomic<std::int64_t> allocations{0};

// Out of line, so the compiler does not pair a new expression with free() and warn.
[[gnu::noinline]] inline void* counted_allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] inline void counted_release(void* p) noexcept { std::free(p); }

}  // namespace folium_bench

void* operator new(std::size_t size) { return folium_bench::counted_allocate(size); }
void* operator new[](std::size_t size) { return folium_bench::counted_allocate(size); }
void operator delete(void* p) noexcept { folium_bench::counted_release(p); }
void operator delete[](void* p) noexcept { folium_bench::counted_release(p); }
void operator delete(void* p, std::size_t) noexcept { folium_bench::counted_release(p); }
void operator delete[](void* p, std::size_t) noexcept { folium_bench::counted_release(p); }
