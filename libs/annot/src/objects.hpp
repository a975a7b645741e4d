#pragma once
// Small readers of object values that every part of the library needs.

#include "folium/annot/annot.hpp"

namespace folium_annot::detail {

// The dictionary of a dictionary or of a stream; nothing for any other value.
inline const Dict* dict_of(const Object& obj) {
  if (const auto* d = obj.as_dict()) return d;
  if (const auto* s = obj.as_stream()) return &s->dict;
  return nullptr;
}

inline bool is_number(const Object& o) {
  return o.kind() == Object::Kind::Integer || o.kind() == Object::Kind::Real;
}

}  // namespace folium_annot::detail
