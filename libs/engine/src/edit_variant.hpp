#pragma once
// The number of an edit's variant type among the edit's variants, for the seam entries
// that the feature libraries install by variant.

#include <cstddef>
#include <type_traits>
#include <variant>

#include "folium/engine/edit.hpp"

namespace folium_engine {

template <class T, std::size_t I = 0>
constexpr std::size_t variant_number() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, Edit::Value>, T>)
    return I;
  else
    return variant_number<T, I + 1>();
}

}  // namespace folium_engine
