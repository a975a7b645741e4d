#pragma once
// How much of a file held in memory files this process has resident, for the tests that a
// reader or a writer passes over a file without making its pages resident.

#include <cstddef>
#include <cstdio>

namespace cos_tests {

// The shared memory this process has resident, in bytes (RssShmem of its status).
inline std::size_t resident_shared() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  std::size_t kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "RssShmem: %zu kB", &kib) == 1) break;
  std::fclose(status);
  return kib * 1024;
}

}  // namespace cos_tests
