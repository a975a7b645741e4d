#pragma once
// An indirect reference: the only way one PDF object refers to another.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace folium_cos::object {

// Object number and generation. Equal when both are equal; ordered by number, then
// generation; hashable, so it serves as a key of maps and sets.
struct ObjRef {
  std::uint32_t num = 0;
  std::uint16_t gen = 0;

  friend bool operator==(const ObjRef&, const ObjRef&) = default;
  friend auto operator<=>(const ObjRef&, const ObjRef&) = default;
};

// The display form "12 0 R".
std::string to_string(const ObjRef& ref);

}  // namespace folium_cos::object

template <>
struct std::hash<folium_cos::object::ObjRef> {
  std::size_t operator()(const folium_cos::object::ObjRef& r) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{r.num} << 16) | r.gen);
  }
};
