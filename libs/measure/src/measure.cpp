// Adding and listing measurements: not written yet.

#include "folium/measure/measure.hpp"

namespace folium_measure {

std::expected<void, MeasureError> add(folium_cos::document::Document&, const NewMeasurement&) {
  return std::unexpected(MeasureError::not_built("measuring"));
}

std::expected<std::vector<Measurement>, MeasureError> list(const folium_cos::document::Document&) {
  return std::unexpected(MeasureError::not_built("listing measurements"));
}

}  // namespace folium_measure
