#pragma once
// A feature library's error kept whole as the session error of its kind, so that its
// kind and arguments reach the user (and the translation) instead of a flattened
// sentence. An error of another family than the edit type's keeps its sentence under the
// edit type's family.

#include <utility>

#include "folium/annot/annot.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/edit_traits.hpp"
#include "folium/engine/run_edit_features.hpp"
#include "folium/forms/forms.hpp"
#include "folium/organize/error.hpp"
#include "folium/organize/outline_error.hpp"

namespace folium_engine {

template <class E>
EditError lift(E error, ErrorFamily family) {
  return family_error(family, error.message());
}

inline EditError lift(folium_organize::OrganizeError error, ErrorFamily family) {
  if (family == ErrorFamily::Organize) return EditError::Organize{std::move(error)};
  if (family == ErrorFamily::Outline)
    return EditError::Outline{
        folium_organize::outline::OutlineError::organize_error(std::move(error))};
  return family_error(family, error.message());
}

inline EditError lift(folium_organize::outline::OutlineError error, ErrorFamily family) {
  if (family == ErrorFamily::Outline) return EditError::Outline{std::move(error)};
  return family_error(family, error.message());
}

inline EditError lift(folium_annot::AnnotError error, ErrorFamily family) {
  if (family == ErrorFamily::Annot) return EditError::Annot{std::move(error)};
  if (family == ErrorFamily::Measure)
    return EditError::Measure{folium_measure::MeasureError::annot_error(std::move(error))};
  return family_error(family, error.message());
}

inline EditError lift(folium_forms::FormError error, ErrorFamily family) {
  if (family == ErrorFamily::Form) return EditError::Form{std::move(error)};
  return family_error(family, error.message());
}

}  // namespace folium_engine
