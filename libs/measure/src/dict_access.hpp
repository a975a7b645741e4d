#pragma once
// Reading the dictionaries the measuring parts look into.

#include <optional>
#include <string_view>

#include "folium/cos/object.hpp"

namespace folium_measure::detail {

// The first entry named `key`: a dictionary read from a damaged file may hold one twice.
inline const folium_cos::object::Object* first(const folium_cos::object::Dict& d,
                                               std::string_view key) {
  for (const auto& [k, v] : d)
    if (k == key) return &v;
  return nullptr;
}

// The dictionary of a dictionary or of a stream.
inline std::optional<folium_cos::object::Dict> dict_of(const folium_cos::object::Object& o) {
  if (const auto* d = o.as_dict()) return *d;
  if (const auto* s = o.as_stream()) return s->dict;
  return std::nullopt;
}

}  // namespace folium_measure::detail
