#pragma once
// One walk for many callers: the coalescing behind `give_back_free_memory_once`.

#include <atomic>

namespace folium_platform::detail {

// Runs `walk` unless another caller is running it under the same `asked`; that caller then
// runs it once more after its walk, so a request made during a walk is never lost.
void walk_once(std::atomic<unsigned>& asked, void (*walk)()) noexcept;

}  // namespace folium_platform::detail
