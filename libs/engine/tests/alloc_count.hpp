#pragma once
// Counts global allocations made on this thread between start and stop (the test binary
// replaces the global operator new to do so).

#include <cstddef>

namespace alloc_count {
void start();
std::size_t stop();
}  // namespace alloc_count
