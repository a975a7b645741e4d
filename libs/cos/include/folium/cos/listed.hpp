#pragma once
// What an array entry lists (a page's Annots, a field's Kids, a rectangle's numbers), the
// entry itself followed through a reference. The lenient readings: a damaged file often has
// an element of another kind in such a list, and the rest is still worth reading.

#include <optional>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"

namespace folium_cos::document {

// The references `value` lists, in its order; nothing for a null `value` (an absent entry) or
// one that is no array, and elements that are no references are passed over.
inline std::vector<object::ObjRef> listed_refs(const Document& doc, const object::Object* value) {
  std::vector<object::ObjRef> out;
  if (!value) return out;
  const auto held = doc.resolve(*value);
  if (const object::Array* items = held->as_array())
    for (const object::Object& item : *items)
      if (const auto ref = item.as_ref()) out.push_back(*ref);
  return out;
}

// The numbers `value` lists, each element followed through a reference, in its order; other
// elements are passed over. Nothing for a null `value` or one that is no array (an empty list
// is an array of no numbers). How many there must be, and whether they must be finite, is
// the reader's to say.
inline std::optional<std::vector<double>> listed_numbers(const Document& doc,
                                                         const object::Object* value) {
  if (!value) return std::nullopt;
  const auto held = doc.resolve(*value);
  const object::Array* items = held->as_array();
  if (!items) return std::nullopt;
  std::vector<double> out;
  for (const object::Object& item : *items) {
    const auto element = doc.resolve(item);
    const auto kind = element->kind();
    if (kind == object::Object::Kind::Integer || kind == object::Object::Kind::Real)
      out.push_back(*element->as_f64());
  }
  return out;
}

}  // namespace folium_cos::document
