#pragma once
// Small readers of object values that every part of the library shares.

#include <optional>

#include "folium/cos/document.hpp"

namespace folium_organize::detail {

using folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;

// The dictionary of a dictionary or a stream, else nullptr.
inline const Dict* dict_of(const Object& obj) {
  if (const auto* d = obj.as_dict()) return d;
  if (const auto* s = obj.as_stream()) return &s->dict;
  return nullptr;
}
inline Dict* dict_of(Object& obj) {
  if (auto* d = obj.as_dict_mut()) return d;
  if (auto* s = obj.as_stream_mut()) return &s->dict;
  return nullptr;
}

// The page an explicit destination leads to: the first element of the destination array,
// reached through a reference and through the D of an action or destination dictionary.
std::optional<ObjRef> target_page(const Document& doc, const Object& destination);

// A copy of the object at `ref` changed by `change` on its dictionary and stored under
// `ref`; false, storing nothing, when it is not a dictionary or stream.
template <class F>
bool rewrite(Document& doc, ObjRef ref, F&& change) {
  Object copy = *doc.get(ref.num);
  Dict* d = dict_of(copy);
  if (!d) return false;
  change(*d);
  doc.set(ref.num, ref.gen, std::move(copy));
  return true;
}

}  // namespace folium_organize::detail
