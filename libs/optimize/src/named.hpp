#pragma once
// Whether a dictionary's entry is the one name given: the test the optimizer's stages ask of
// types, subtypes and actions.

#include <string_view>

#include "folium/cos/object.hpp"

namespace folium_optimize::detail {

inline bool named(const folium_cos::object::Dict& d, std::string_view key, std::string_view value) {
  const auto n = d.name(key);
  return n && *n == value;
}

}  // namespace folium_optimize::detail
