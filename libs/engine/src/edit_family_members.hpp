#pragma once
// The special members of a family of edits, for the family's own source file, which
// compiles them once for its variant: `template struct Family<PageEdit::Value>;`.

#include <type_traits>

#include "folium/engine/edit_family.hpp"

namespace folium_engine::edits {

template <class Variant>
Family<Variant>::Family(const Family&) = default;
template <class Variant>
Family<Variant>::Family(Family&&) noexcept = default;
template <class Variant>
Family<Variant>& Family<Variant>::operator=(const Family&) = default;
template <class Variant>
Family<Variant>& Family<Variant>::operator=(Family&&) noexcept = default;
template <class Variant>
Family<Variant>::~Family() {
  // Moving an edit never throws, so that the lists of edits move their elements.
  static_assert(std::is_nothrow_move_constructible_v<Variant> &&
                std::is_nothrow_move_assignable_v<Variant>);
}
template <class Variant>
bool Family<Variant>::operator==(const Family&) const = default;

}  // namespace folium_engine::edits
