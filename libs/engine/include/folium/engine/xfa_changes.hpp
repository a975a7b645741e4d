#pragma once
// What an XFA form's scripts changed in one batch, counted by kind.

#include <cstdint>
#include <string>

namespace folium_engine::xfa {

struct Changes {
  std::uint64_t values = 0;   // data values written
  std::uint64_t rows = 0;     // instances added or removed
  std::uint64_t objects = 0;  // presence or access overrides changed
  // "1 field value, 2 added or removed rows": the counts that are not 0, in this order.
  std::string describe() const;
  bool empty() const { return values == 0 && rows == 0 && objects == 0; }
  friend bool operator==(const Changes&, const Changes&) = default;
};

}  // namespace folium_engine::xfa
