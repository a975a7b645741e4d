#include "folium/measure/error.hpp"

#include <utility>

namespace folium_measure {

MeasureError MeasureError::not_built(std::string operation) {
  MeasureError e;
  e.operation = std::move(operation);
  return e;
}

MeasureError MeasureError::annot_error(folium_annot::AnnotError error) {
  MeasureError e;
  e.kind = Kind::Annot;
  e.annot = std::move(error);
  return e;
}

MeasureError MeasureError::cos_error(folium_cos::CosError error) {
  MeasureError e;
  e.kind = Kind::Cos;
  e.cos = std::move(error);
  return e;
}

MeasureError MeasureError::of(Kind kind) {
  MeasureError e;
  e.kind = kind;
  return e;
}

folium_feature::Args args(const MeasureError& error, folium_feature::Translate translate) {
  switch (error.kind) {
    case MeasureError::Kind::NotBuilt:
      return {{"what", std::string(translate(error.operation))}};
    case MeasureError::Kind::Annot:
      return {{"error", folium_feature::say(error.annot, translate)}};
    case MeasureError::Kind::Cos:
      return {{"error", folium_feature::say(error.cos, translate)}};
    default:
      return {};
  }
}

std::string MeasureError::message() const { return folium_feature::say(*this); }

}  // namespace folium_measure
