#pragma once
// Comparing the edits of two stores object by object. Two stores that read the same bytes
// the same way read the same object for every number edited in neither, so the numbers
// whose edit slots differ are the only ones that can read differently.

#include <cstdint>
#include <map>

#include "folium/cos/document.hpp"

namespace folium_cos::document {

// Whether two edits of one number are the same edit: the same kind and generation, and
// the very same stored object (not merely an equal one).
inline bool same_slot(const Slot& a, const Slot& b) {
  return a.kind == b.kind && a.gen == b.gen && a.object == b.object;
}

// Calls `visit(num)` in increasing order for each number edited in one of `a` and `b` but
// not the other, or edited differently in the two. `visit` returns false to stop the walk,
// and then so does this; true when every differing number was visited.
template <class Visit>
bool each_differing_slot(const std::map<std::uint32_t, Slot>& a,
                         const std::map<std::uint32_t, Slot>& b, Visit&& visit) {
  auto x = a.begin();
  auto y = b.begin();
  while (x != a.end() || y != b.end()) {
    if (y == b.end() || (x != a.end() && x->first < y->first)) {
      if (!visit((x++)->first)) return false;
    } else if (x == a.end() || y->first < x->first) {
      if (!visit((y++)->first)) return false;
    } else {
      const std::uint32_t num = x->first;
      const bool same = same_slot(x->second, y->second);
      ++x;
      ++y;
      if (!same && !visit(num)) return false;
    }
  }
  return true;
}

}  // namespace folium_cos::document
