#pragma once
// The dictionary a value resolves to, by one rule for every reader: a reference is followed,
// and a stream counts as its dictionary.

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"

namespace folium_cos::document {

// The resolved object held, with its dictionary when it has one: no copy is made.
struct DictView {
  SharedObject held;
  const object::Dict* dict = nullptr;
};

inline DictView resolved_view(const Document& doc, const object::Object* value) {
  if (!value) return {};
  DictView out{doc.resolve(*value)};
  out.dict = out.held ? out.held->dict_view() : nullptr;
  return out;
}

// A copy of the dictionary `value` resolves to, or an empty one (no value, or no dictionary).
inline object::Dict resolved_dict(const Document& doc, const object::Object* value) {
  if (!value) return {};
  return doc.dict(*value).value_or(object::Dict{});
}

}  // namespace folium_cos::document
