#pragma once
// Wall-clock milliseconds since a moment, for the benchmarks that report the slowest or the
// typical single step beside Google Benchmark's own averages.

#include <chrono>

namespace folium_bench {

inline double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace folium_bench
