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

MeasureError MeasureError::invalid(std::string sentence) {
  MeasureError e;
  e.kind = Kind::Invalid;
  e.text = std::move(sentence);
  return e;
}

std::string MeasureError::message() const {
  switch (kind) {
    case Kind::NotBuilt:
      return operation + " is not built yet";
    case Kind::Annot:
      return annot.message();
    case Kind::Invalid:
      return text;
  }
  return text;
}

}  // namespace folium_measure
