#pragma once

// When the window gives back the memory that paging let go: once what its views hold
// has stayed the same for a while after changing.

#include <chrono>
#include <cstdint>
#include <optional>

namespace folium {

// While the user pages, each page image that goes, its upload and the drawing's
// working memory are freed into the allocator, which keeps them for the next page (the
// program's policy: no trimming below 32 MiB), so a pause after paging leaves that much
// more resident than the pages held. Once the views' holdings have stayed the same for
// `kQuiet` the paging has stopped and the free memory can go back; a change within the
// pause starts it again, so steady paging or scrolling never walks the heap.
class QuietGiveBack {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kQuiet{1000};

  // Notes the views' holdings at `now`; true when the free memory should go back now
  // (once per pause). The first note only records them: the start gives its own back.
  bool note(std::uint64_t holdings, Clock::time_point now);
  // How long until a give-back is due, for a frame to come then in a window left alone;
  // none when none is due.
  std::optional<Clock::duration> due_in(Clock::time_point now) const;

 private:
  std::optional<std::uint64_t> last_;
  std::optional<Clock::time_point> changed_at_;
};

}  // namespace folium
