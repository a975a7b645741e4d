#pragma once
// The one error of the measuring library, in the shared shape (folium/feature/kinds.hpp):
// an operation not built yet, the annotation layer's or the object layer's error of a
// failed change, a sentence of the editing layer passed on whole, and the library's own
// refusals, each said through the table below.

#include <cstdint>
#include <string>

#include "folium/annot/annot.hpp"
#include "folium/cos/error_text.hpp"
#include "folium/feature/kinds.hpp"

namespace folium_measure {

// `kind` says which failure; only the payload that kind uses is filled.
struct MeasureError {
  enum class Kind : std::uint8_t {
    NotBuilt,  // `operation`: an operation whose code is not written yet
    Annot,     // `annot`: the annotation layer's error of a failed add
    Cos,       // `cos`: the object layer's error of a failed change
    // The library's own refusals, without values.
    Geometry,
    SnapTolerance,
    NoNumberFormat,
    NumberFormat,
    CompoundUnits,
    NumberFormatDictionary,
    FractionalFormat,
    UnsupportedPrecision,
    NoConversionFactor,
    ScaleFactors,
    Precision,
    UnitLabel,
    ScaleRatio,
    CalibrationDistance,
    CalibrationPoints,
    MeasureDictionary,
    NotRectilinear,
    NoCyx,
    MixedUnits,
    NoMeasurementPage,
    Viewport,
    PageViewports,
    TooManyViewports,
    ViewportWithoutScale,
    PageTransform,
    DistancePoints,
    PerimeterPoints,
    AreaPoints,
    RepeatedVertex,
    SelfIntersecting,
    Overflow,
    NoAnnotations,
    NoMeasurement,
    InlineAnnotation,
    AnnotationDictionary,
    NotPositive,
    LabelTooLong,
    NoScale,
    NoVertices,
    Vertices,
    VertexCount,
    Vertex,
  };

  Kind kind = Kind::NotBuilt;
  std::string operation;
  folium_annot::AnnotError annot;
  folium_cos::CosError cos;

  // The error of an operation not written yet, named as its message shows it.
  static MeasureError not_built(std::string operation);
  // The annotation layer refused to add the measurement.
  static MeasureError annot_error(folium_annot::AnnotError error);
  // The object layer refused a change.
  static MeasureError cos_error(folium_cos::CosError error);
  // One of the library's own refusals.
  static MeasureError of(Kind kind);

  // The sentence shown to users, e.g. "measuring is not built yet".
  std::string message() const;

  friend bool operator==(const MeasureError&, const MeasureError&) = default;
};

inline constexpr folium_feature::Templates<MeasureError::Kind, 45> kMeasureTemplates{{
    {MeasureError::Kind::NotBuilt, "{what} is not built yet"},
    {MeasureError::Kind::Annot, "{error}"},
    {MeasureError::Kind::Cos, "{error}"},
    {MeasureError::Kind::Geometry,
     "measurement geometry must be finite, within 1e9 user units, and have at most 2048 vertices"},
    {MeasureError::Kind::SnapTolerance, "snap tolerance must be between 0 and 10000 user units"},
    {MeasureError::Kind::NoNumberFormat, "measurement scale lacks a number format"},
    {MeasureError::Kind::NumberFormat, "invalid measurement number format"},
    {MeasureError::Kind::CompoundUnits, "compound measurement units are not supported yet"},
    {MeasureError::Kind::NumberFormatDictionary, "invalid number format dictionary"},
    {MeasureError::Kind::FractionalFormat, "fractional measurement formats are not supported yet"},
    {MeasureError::Kind::UnsupportedPrecision, "unsupported measurement precision"},
    {MeasureError::Kind::NoConversionFactor, "missing conversion factor"},
    {MeasureError::Kind::ScaleFactors, "scale factors must be finite and between 1e-12 and 1e12"},
    {MeasureError::Kind::Precision, "precision must be between 0 and 6 decimal places"},
    {MeasureError::Kind::UnitLabel, "unit labels must be 1 to 24 printable characters"},
    {MeasureError::Kind::ScaleRatio, "invalid scale ratio"},
    {MeasureError::Kind::CalibrationDistance, "calibration distance must be finite and positive"},
    {MeasureError::Kind::CalibrationPoints, "calibration needs two distinct points"},
    {MeasureError::Kind::MeasureDictionary, "invalid measure dictionary"},
    {MeasureError::Kind::NotRectilinear, "only rectilinear measurement scales are supported"},
    {MeasureError::Kind::NoCyx, "Y scale requires CYX for lengths and areas"},
    {MeasureError::Kind::MixedUnits,
     "different coordinate and distance units are not supported yet"},
    {MeasureError::Kind::NoMeasurementPage, "measurement page does not exist"},
    {MeasureError::Kind::Viewport,
     "viewport needs a positive rectangle and a name of at most 256 bytes"},
    {MeasureError::Kind::PageViewports, "invalid page viewports"},
    {MeasureError::Kind::TooManyViewports, "page has too many measurement viewports"},
    {MeasureError::Kind::ViewportWithoutScale, "viewport has no measurement scale"},
    {MeasureError::Kind::PageTransform, "invalid page transform"},
    {MeasureError::Kind::DistancePoints, "distance needs exactly two points"},
    {MeasureError::Kind::PerimeterPoints, "perimeter needs at least two points"},
    {MeasureError::Kind::AreaPoints, "area needs at least three points"},
    {MeasureError::Kind::RepeatedVertex, "adjacent measurement vertices must be distinct"},
    {MeasureError::Kind::SelfIntersecting, "area boundary must not intersect itself"},
    {MeasureError::Kind::Overflow, "measurement overflows its scale"},
    {MeasureError::Kind::NoAnnotations, "page has no annotations"},
    {MeasureError::Kind::NoMeasurement, "measurement annotation does not exist"},
    {MeasureError::Kind::InlineAnnotation, "inline measurement annotations cannot be edited yet"},
    {MeasureError::Kind::AnnotationDictionary, "invalid annotation dictionary"},
    {MeasureError::Kind::NotPositive, "measurement must have a positive length or area"},
    {MeasureError::Kind::LabelTooLong, "measurement label and author must be at most 512 bytes"},
    {MeasureError::Kind::NoScale, "measurement has no scale"},
    {MeasureError::Kind::NoVertices, "measurement has no vertices"},
    {MeasureError::Kind::Vertices, "invalid measurement vertices"},
    {MeasureError::Kind::VertexCount, "invalid measurement vertex count"},
    {MeasureError::Kind::Vertex, "invalid vertex"},
}};
static_assert(folium_feature::in_kind_order(kMeasureTemplates));

// The named values of `error`'s template, wrapped errors said through `translate`.
folium_feature::Args args(const MeasureError& error, folium_feature::Translate translate);

}  // namespace folium_measure

template <>
struct folium_feature::Shape<folium_measure::MeasureError>
    : folium_feature::FieldShape<folium_measure::MeasureError, folium_measure::kMeasureTemplates> {};
