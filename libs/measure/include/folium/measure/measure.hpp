#pragma once
// Measurements of distances, perimeters and areas, kept in the document as dimension
// annotations carrying their scale, the value they read, and their CSV export.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/cos/document.hpp"
#include "folium/measure/error.hpp"
#include "folium/measure/scale.hpp"
#include "folium/measure/snap.hpp"

namespace folium_measure {

enum class MeasureKind : std::uint8_t { Distance, Perimeter, Area };

// "distance", "perimeter", "area".
std::string_view kind_word(MeasureKind kind);

// A measurement to add; its kind chooses the annotation and the undo label.
struct NewMeasurement {
  using Kind = MeasureKind;
  std::optional<folium_annot::Color> fill;
  folium_annot::Color color{0, 0.47, 0.84};
  double opacity = 1;
  double width = 1;
  std::vector<Point> points;
  Scale scale;
  std::string label;
  std::string author;
  std::size_t page_index = 0;
  MeasureKind kind = MeasureKind::Distance;
  friend bool operator==(const NewMeasurement&, const NewMeasurement&) = default;
};

// The value of a set of points under a scale.
struct Reading {
  std::string unit;
  std::string value_text;  // "12.50 cm"
  double value = 0;
  Point delta{};
  double angle = 0;  // degrees, -180 to 180
  double length = 0;
  double area = 0;
  MeasureKind kind = MeasureKind::Distance;
  friend bool operator==(const Reading&, const Reading&) = default;
};

// One measurement annotation read back from a document.
struct Measurement {
  std::string name;
  std::string author;
  std::string label;
  std::vector<Point> points;
  Scale scale;
  Reading reading;
  std::size_t page_index = 0;
  std::size_t annot_index = 0;
  friend bool operator==(const Measurement&, const Measurement&) = default;
};

// A measurement annotation that could not be read.
struct Unsupported {
  std::string message;
  std::size_t page_index = 0;
  std::size_t annot_index = 0;
  friend bool operator==(const Unsupported&, const Unsupported&) = default;
};

struct Listing {
  std::vector<Measurement> measurements;
  std::vector<Unsupported> unsupported;
  bool truncated = false;  // the walk stopped at the annotation limit
  friend bool operator==(const Listing&, const Listing&) = default;
};

// Annotation entries `list` visits at most.
inline constexpr std::size_t MAX_LISTED_ANNOTATIONS = 100000;

std::expected<void, MeasureError> validate_geometry(MeasureKind kind, const std::vector<Point>& points);
std::expected<Reading, MeasureError> reading(MeasureKind kind, const std::vector<Point>& points,
                                             const Scale& scale);

// Adds the measurement as an annotation of its page and gives its index in /Annots.
std::expected<std::size_t, MeasureError> add(Document& doc, const NewMeasurement& measurement,
                                             const folium_annot::Meta& meta);

// The annotation at `index` of the page: its reference and a copy of its dictionary.
std::expected<std::pair<folium_cos::object::ObjRef, Dict>, MeasureError> annot(
    const Document& doc, std::size_t page_index, std::size_t index);

std::expected<Measurement, MeasureError> read_measurement(const Document& doc, const Dict& entries,
                                                          MeasureKind kind, std::size_t page_index,
                                                          std::size_t annot_index);

// The measurement annotations of the document in page order. Never fails.
Listing list(const Document& doc);

// CSV text with CRLF lines; text cells quoted, formula-like cells behind an apostrophe.
std::string csv(const std::vector<Measurement>& measurements);

}  // namespace folium_measure
