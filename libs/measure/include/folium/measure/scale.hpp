#pragma once
// Measurement scales (document units to real ones), their PDF measure dictionaries, the
// viewports that attach them to parts of a page, and the conversions between a page's
// displayed coordinates and its user space.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/measure/error.hpp"
#include "folium/model/pages.hpp"

namespace folium_measure {

using folium_cos::document::Document;
using folium_cos::object::Array;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using Point = std::array<double, 2>;

// The sentence of every refused point, rectangle or vertex list.
inline constexpr std::string_view GEOMETRY_MESSAGE =
    "measurement geometry must be finite, within 1e9 user units, and have at most 2048 vertices";

struct Scale {
  std::string unit = "in";
  std::string area_unit = "in^2";
  std::string ratio = "1 pt = 0.013888888888888888 in";
  double x_factor = 1.0 / 72.0;  // units of `unit` per user-space unit along x
  double y_factor = 1.0 / 72.0;
  double distance_factor = 1.0;
  double area_factor = 1.0;
  std::uint8_t precision = 2;

  // A scale of `units_per_point` `unit` per user-space unit.
  static std::expected<Scale, MeasureError> make(double units_per_point, std::string unit,
                                                 std::uint8_t precision);
  // The scale on which the distance from a to b measures `distance` units.
  static std::expected<Scale, MeasureError> calibrate(Point a, Point b, double distance,
                                                      std::string unit, std::uint8_t precision);
  // Reads a rectilinear measure dictionary (direct or by reference).
  static std::expected<Scale, MeasureError> read(const Document& doc, const Object& value);

  std::expected<void, MeasureError> validate() const;
  // The measure dictionary of the scale, after validating it.
  std::expected<Dict, MeasureError> dictionary() const;

  friend bool operator==(const Scale&, const Scale&) = default;
};

// The page at `index`, else "measurement page does not exist".
std::expected<folium_model::Page, MeasureError> page(const Document& doc, std::size_t index);
// The text of the first entry under `key` when it is a string (not resolved), else empty.
std::string text(const Dict& dict, std::string_view key);
// Four reals.
Array nums(double a, double b, double c, double d);
double distance(Point a, Point b);

// Appends a viewport carrying `scale` over `rect` (x0 y0 x1 y1) to the page's /VP.
std::expected<void, MeasureError> set_scale(Document& doc, std::size_t page_index,
                                            std::array<double, 4> rect, const std::string& name,
                                            const Scale& scale);
// The scale in force at a user-space point: the last viewport containing it, else the
// default of `units_per_point` `unit` times the page's UserUnit.
std::expected<Scale, MeasureError> scale_at_or(const Document& doc, std::size_t page_index,
                                               Point at, double units_per_point,
                                               const std::string& unit);

// View coordinates: points from the displayed page's top-left corner, y downwards.
std::expected<Point, MeasureError> view_to_user(const Document& doc, std::size_t page_index,
                                                Point view);
std::expected<Point, MeasureError> user_to_view(const Document& doc, std::size_t page_index,
                                                Point user);

}  // namespace folium_measure
