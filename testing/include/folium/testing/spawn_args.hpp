#pragma once
// The argument and environment vectors a started process takes, made from owned strings.
// Header-only and free of GoogleTest, so the benchmarks may use it too.

#include <string>
#include <vector>

namespace folium_testing {

// Pointers to each of `strings` and a closing null, as posix_spawn takes argv and envp. They
// point into `strings`, which must outlive the result and stay unchanged while it is used.
inline std::vector<char*> null_terminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace folium_testing
