/*
 * Builds the errors that carry a payload and hands that payload back as message values. Each
 * factory ties one kind to the one field it fills, and args reads the same field for that kind, so
 * the two must stay paired.
 */
#include "folium/measure/error.hpp"

#include <utility>

namespace folium_measure {

MeasureError MeasureError::not_built(std::string operation) {
  return with(Kind::NotBuilt, &MeasureError::operation, std::move(operation));
}

MeasureError MeasureError::annot_error(folium_annot::AnnotError error) {
  return with(Kind::Annot, &MeasureError::annot, std::move(error));
}

MeasureError MeasureError::cos_error(folium_cos::CosError error) {
  return with(Kind::Cos, &MeasureError::cos, std::move(error));
}

folium_feature::Args MeasureError::args(folium_feature::Translate translate) const {
  switch (kind()) {
    case MeasureError::Kind::NotBuilt:
      return {folium_feature::not_built_arg(operation, translate)};
    case MeasureError::Kind::Annot:
      return {folium_feature::carried_arg(annot, translate)};
    case MeasureError::Kind::Cos:
      return {folium_feature::carried_arg(cos, translate)};
    default:
      // The other kinds have fixed sentences with no values to fill in.
      return {};
  }
}

}  // namespace folium_measure
