#pragma once
// Measurements of distances, perimeters and areas, kept in the document as annotations,
// and the scale that turns document units into real ones.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/measure/error.hpp"

namespace folium_measure {

// A measurement scale (document units to real units).
struct Scale {
  double ratio = 1.0;
  std::string unit = "in";
  friend bool operator==(const Scale&, const Scale&) = default;
};

// A measurement to add; its kind chooses the undo label.
struct NewMeasurement {
  enum class Kind : std::uint8_t { Distance, Perimeter, Area };
  Kind kind = Kind::Distance;
  std::uint32_t page = 0;
  std::vector<std::array<double, 2>> points;
  std::string label;
  std::string author;
  Scale scale;
  friend bool operator==(const NewMeasurement&, const NewMeasurement&) = default;
};

// One measurement annotation of the document.
struct Measurement {
  std::uint32_t page = 0;
  std::string label;
  double value = 0;
  friend bool operator==(const Measurement&, const Measurement&) = default;
};

// Adds the measurement to its page as an annotation. Not built yet: refuses with
// "measuring is not built yet".
std::expected<void, MeasureError> add(folium_cos::document::Document& store,
                                      const NewMeasurement& measurement);

// The measurement annotations of the document, in page order. Not built yet: refuses
// with "listing measurements is not built yet".
std::expected<std::vector<Measurement>, MeasureError> list(
    const folium_cos::document::Document& store);

namespace snap {
// The points and segments of a page a measurement can snap to (user space).
struct Geometry {
  std::vector<std::array<double, 2>> points;
  std::vector<std::array<double, 4>> segments;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};
}  // namespace snap

}  // namespace folium_measure
