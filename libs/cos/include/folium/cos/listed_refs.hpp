#pragma once
// The references an array entry lists (a page's Annots, a field's Kids, a form's Fields), the
// entry itself followed through a reference: a missing entry, one that is no array and
// elements that are no references all give nothing, as a damaged file often has them.

#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"

namespace folium_cos::document {

// The references `value` lists, in its order; `value` may be null (an absent entry).
inline std::vector<object::ObjRef> listed_refs(const Document& doc, const object::Object* value) {
  std::vector<object::ObjRef> out;
  if (!value) return out;
  const auto held = doc.resolve(*value);
  if (const object::Array* items = held->as_array())
    for (const object::Object& item : *items)
      if (const auto ref = item.as_ref()) out.push_back(*ref);
  return out;
}

}  // namespace folium_cos::document
