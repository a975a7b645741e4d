#pragma once
// The dictionary of an object that is a dictionary or a stream, which the field, widget and
// catalog readers of several sources ask for.

#include "folium/forms/forms.hpp"

namespace folium_forms::detail {

inline const Dict* dict_ptr(const Object& obj) {
  if (const auto* d = obj.as_dict()) return d;
  if (const auto* s = obj.as_stream()) return &s->dict;
  return nullptr;
}

}  // namespace folium_forms::detail
