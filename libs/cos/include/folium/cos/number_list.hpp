#pragma once
// An array value read leniently as numbers (colours, points, line coordinates): the array and
// each of its elements followed through references, and whatever is no number passed over.

#include <optional>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"

namespace folium_cos::document {

// The numbers among the elements of the array `value` names; an element that is no number is
// left out, or given as `missing` when there is one. Empty when `value` is none or no array.
inline std::vector<double> resolved_numbers(const Document& doc, const object::Object* value,
                                            std::optional<double> missing = std::nullopt) {
  std::vector<double> out;
  if (!value) return out;
  const auto held = doc.resolve(*value);
  const object::Array* items = held->as_array();
  if (!items) return out;
  for (const object::Object& item : *items) {
    const auto number = doc.resolve(item)->as_f64();
    if (number)
      out.push_back(*number);
    else if (missing)
      out.push_back(*missing);
  }
  return out;
}

}  // namespace folium_cos::document
