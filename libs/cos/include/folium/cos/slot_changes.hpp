#pragma once
// The objects two documents read from the same bytes hold differently: comparing their edit
// slots is enough, since a number edited in neither reads the same object from both. Callers
// first make sure the two read the same bytes the same way (source, index, handlers).

#include <cstdint>

#include "folium/cos/document.hpp"

namespace folium_cos::document {

// Calls `visit(num)`, in ascending order, for each number whose slot differs between `a`
// and `b`: one has a slot the other lacks, or their slots differ in kind, generation or the
// object they hold. `visit` returns false to stop the walk; the result is whether the walk
// went to the end.
template <class Visit>
bool each_differing_slot(const Document& a, const Document& b, Visit visit) {
  auto x = a.slots.begin();
  auto y = b.slots.begin();
  while (x != a.slots.end() || y != b.slots.end()) {
    std::uint32_t num = 0;
    bool differs = true;
    if (y == b.slots.end() || (x != a.slots.end() && x->first < y->first)) {
      num = (x++)->first;
    } else if (x == a.slots.end() || y->first < x->first) {
      num = (y++)->first;
    } else {
      num = x->first;
      differs = x->second.kind != y->second.kind || x->second.gen != y->second.gen ||
                x->second.object != y->second.object;
      ++x;
      ++y;
    }
    if (differs && !visit(num)) return false;
  }
  return true;
}

}  // namespace folium_cos::document
