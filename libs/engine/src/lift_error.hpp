#pragma once
// A feature library's error kept whole as the session error of its kind, so that its
// kind and arguments reach the user (and the translation) instead of a flattened
// sentence. Which session error holds it follows from the edit type's error family, known
// when the code is compiled: a library error that has no place in that family does not
// compile.

#include <utility>

#include "folium/annot/annot.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/edit_traits.hpp"
#include "folium/forms/forms.hpp"
#include "folium/organize/error.hpp"
#include "folium/organize/outline_error.hpp"
#include "folium/preflight/error.hpp"

namespace folium_engine {

template <ErrorFamily family, class E>
inline constexpr bool kLiftable = false;
template <>
inline constexpr bool kLiftable<ErrorFamily::Organize, folium_organize::OrganizeError> = true;
template <>
inline constexpr bool kLiftable<ErrorFamily::Outline, folium_organize::OrganizeError> = true;
template <>
inline constexpr bool kLiftable<ErrorFamily::Outline, folium_organize::outline::OutlineError> =
    true;
template <>
inline constexpr bool kLiftable<ErrorFamily::Annot, folium_annot::AnnotError> = true;
template <>
inline constexpr bool kLiftable<ErrorFamily::Measure, folium_annot::AnnotError> = true;
template <>
inline constexpr bool kLiftable<ErrorFamily::Form, folium_forms::FormError> = true;
template <>
inline constexpr bool kLiftable<ErrorFamily::Preflight, folium_preflight::PreflightError> = true;

template <ErrorFamily family, class E>
EditError lift(E error) {
  static_assert(kLiftable<family, E>, "this library's error has no place in the edit's family");
  if constexpr (family == ErrorFamily::Outline && std::is_same_v<E, folium_organize::OrganizeError>)
    return EditError::Outline{
        folium_organize::outline::OutlineError::organize_error(std::move(error))};
  else if constexpr (family == ErrorFamily::Organize)
    return EditError::Organize{std::move(error)};
  else if constexpr (family == ErrorFamily::Outline)
    return EditError::Outline{std::move(error)};
  else if constexpr (family == ErrorFamily::Annot)
    return EditError::Annot{std::move(error)};
  else if constexpr (family == ErrorFamily::Measure)
    return EditError::Measure{folium_measure::MeasureError::annot_error(std::move(error))};
  else if constexpr (family == ErrorFamily::Preflight)
    return EditError::Preflight{std::move(error)};
  else
    return EditError::Form{std::move(error)};
}

}  // namespace folium_engine
