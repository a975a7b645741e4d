#include "folium/measure/error.hpp"

#include <utility>

namespace folium_measure {

MeasureError MeasureError::not_built(std::string operation) {
  MeasureError e = of(Kind::NotBuilt);
  e.operation = std::move(operation);
  return e;
}

MeasureError MeasureError::annot_error(folium_annot::AnnotError error) {
  MeasureError e = of(Kind::Annot);
  e.annot = std::move(error);
  return e;
}

MeasureError MeasureError::cos_error(folium_cos::CosError error) {
  MeasureError e = of(Kind::Cos);
  e.cos = std::move(error);
  return e;
}

folium_feature::Args MeasureError::args(folium_feature::Translate translate) const {
  switch (kind()) {
    case MeasureError::Kind::NotBuilt:
      return {{"what", std::string(translate(operation))}};
    case MeasureError::Kind::Annot:
      return {{"error", folium_feature::say(annot, translate)}};
    case MeasureError::Kind::Cos:
      return {{"error", folium_feature::say(cos, translate)}};
    default:
      return {};
  }
}

}  // namespace folium_measure
