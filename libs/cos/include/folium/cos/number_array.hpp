#pragma once
// An array value read as a fixed count of finite numbers (a rectangle, a matrix), its elements
// followed through references: the strict reading, which takes nothing else in their place.

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"

namespace folium_cos::document {

// The `N` numbers of `value` (itself followed through a reference); nothing when it is no
// array of exactly `N` elements that are all finite numbers.
template <std::size_t N>
std::optional<std::array<double, N>> finite_numbers(const Document& doc,
                                                    const object::Object& value) {
  const auto held = doc.resolve(value);
  const object::Array* items = held->as_array();
  if (!items || items->size() != N) return std::nullopt;
  std::array<double, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const auto item = doc.resolve((*items)[i]);
    const auto kind = item->kind();
    if (kind != object::Object::Kind::Integer && kind != object::Object::Kind::Real)
      return std::nullopt;
    out[i] = *item->as_f64();
    if (!std::isfinite(out[i])) return std::nullopt;
  }
  return out;
}

}  // namespace folium_cos::document
