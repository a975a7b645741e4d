#pragma once
// The names of an enum whose values number a table of names from 0, as settings keys and
// command ids are written: a value's name, and the value a name read back stands for.
// Header only, so that any library may use it.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace folium_feature {

// The name of `value`, or an empty view for a value past the table.
template <class Enum, std::size_t N>
constexpr std::string_view name_of(const std::array<std::string_view, N>& names, Enum value) {
  const auto at = static_cast<std::size_t>(value);
  return at < N ? names[at] : std::string_view();
}

// The value whose name is `name`; none for a name the table does not hold.
template <class Enum, std::size_t N>
constexpr std::optional<Enum> value_named(const std::array<std::string_view, N>& names,
                                          std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<Enum>(i);
  return std::nullopt;
}

}  // namespace folium_feature
