/*
 * Recognises a pause by comparing each noted value with the one before and timing how long it has
 * stayed the same.
 */
#include "quiet_give_back.hpp"

namespace folium {

// Values 5, 7, 7, 7 noted at 0, 100, 600 and 1100 ms answer false, false, false, true; clearing
// changed_at_ then keeps further 7s at false.
bool QuietGiveBack::note(std::uint64_t holdings, Clock::time_point now) {
  if (!last_) {
    last_ = holdings;
    return false;
  }
  if (holdings != *last_) {
    last_ = holdings;
    changed_at_ = now;
    return false;
  }
  if (!changed_at_ || now - *changed_at_ < kQuiet) return false;
  changed_at_.reset();
  return true;
}

std::optional<QuietGiveBack::Clock::duration> QuietGiveBack::due_in(Clock::time_point now) const {
  if (!changed_at_) return std::nullopt;
  const Clock::time_point due = *changed_at_ + kQuiet;
  return due > now ? due - now : Clock::duration::zero();
}

}  // namespace folium
