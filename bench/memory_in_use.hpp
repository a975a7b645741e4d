#pragma once
// Bytes in use through the global allocation functions, and their peak, for benchmarks that
// report memory. It replaces those functions: include it in the one source file of a
// benchmark binary, and only there.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace folium_bench_memory {
inline std::atomic<std::int64_t> live{0};
inline std::atomic<std::int64_t> peak{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);
[[gnu::noinline]] inline void* take(std::size_t n) {
  auto* block = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = n;
  const std::int64_t now = live.fetch_add(static_cast<std::int64_t>(n)) + static_cast<std::int64_t>(n);
  std::int64_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return block + kHeader;
}
[[gnu::noinline]] inline void give(void* p) noexcept {
  if (!p) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  live.fetch_sub(static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(block)));
  std::free(block);
}
}  // namespace folium_bench_memory

void* operator new(std::size_t n) { return folium_bench_memory::take(n); }
void* operator new[](std::size_t n) { return folium_bench_memory::take(n); }
void operator delete(void* p) noexcept { folium_bench_memory::give(p); }
void operator delete[](void* p) noexcept { folium_bench_memory::give(p); }
void operator delete(void* p, std::size_t) noexcept { folium_bench_memory::give(p); }
void operator delete[](void* p, std::size_t) noexcept { folium_bench_memory::give(p); }
