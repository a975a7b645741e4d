#pragma once
// Records the largest single heap request made through operator new while armed, so
// tests can check that a decoder never allocates beyond its limit.

#include <cstddef>

namespace filters_test {

class AllocProbe {
 public:
  AllocProbe();
  ~AllocProbe();
  AllocProbe(const AllocProbe&) = delete;
  AllocProbe& operator=(const AllocProbe&) = delete;
  std::size_t largest() const;
};

}  // namespace filters_test
