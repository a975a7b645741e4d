#pragma once
// The program's allocator policy, set when a benchmark binary starts, so that what it
// measures runs as the program runs it (the program sets the same policy in its main).

#include "folium/platform/memory.hpp"

namespace folium_bench {

inline const bool memory_policy = (folium_platform::keep_working_memory(), true);

}  // namespace folium_bench
