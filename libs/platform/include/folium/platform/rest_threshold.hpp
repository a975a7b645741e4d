#pragma once
// The rule behind `give_back_thread_memory`: the C library's trim threshold is one value for
// the whole process, so a thread that rests lowers it only for as long as it gives its top
// back, and the working value is restored when the last resting thread is done.

#include <cstddef>
#include <mutex>

namespace folium_platform::detail {

struct TrimThresholds {
  std::size_t working = std::size_t{32} << 20;  // while threads work: no trim on the hot path
  std::size_t resting = std::size_t{256} << 10;  // while a thread gives its top back
};

// Runs `give` with the resting threshold set through `set`, and sets the working threshold
// again afterwards unless another thread is still resting; calls from several threads
// overlap safely (the last one out restores the working value).
class RestThreshold {
 public:
  using Setter = void (*)(std::size_t threshold);
  RestThreshold(TrimThresholds thresholds, Setter set) : thresholds_(thresholds), set_(set) {}
  void rest(void (*give)()) noexcept;
  std::size_t resting_threads() const noexcept;

 private:
  TrimThresholds thresholds_;
  Setter set_;
  mutable std::mutex mutex_;
  std::size_t resting_ = 0;
};

}  // namespace folium_platform::detail
