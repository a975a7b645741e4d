#pragma once
// The dictionary of a dictionary or a stream, which the signature fields' readers and the
// validation's change checks ask of almost every object they load.

#include "folium/cos/object.hpp"

namespace folium_sign::pdf::detail {

inline const folium_cos::object::Dict* dict_in(const folium_cos::object::Object& o) {
  if (const auto* d = o.as_dict()) return d;
  if (const auto* s = o.as_stream()) return &s->dict;
  return nullptr;
}

}  // namespace folium_sign::pdf::detail
