#pragma once
// The one error of the measuring library, in the shared shape (folium/feature/kinds.hpp):
// an operation not built yet, the annotation layer's or the object layer's error of a
// failed change, a sentence of the editing layer passed on whole, and the library's own
// refusals, each said through the table below.

#include <cstdint>
#include <string>

#include "folium/annot/annot.hpp"
#include "folium/cos/error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_measure {

enum class MeasureErrorKind : std::uint8_t {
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

inline constexpr folium_feature::Templates<MeasureErrorKind, 45> kMeasureTemplates{{
    folium_feature::not_built_row(MeasureErrorKind::NotBuilt),
    folium_feature::carried_row(MeasureErrorKind::Annot),
    folium_feature::carried_row(MeasureErrorKind::Cos),
    {MeasureErrorKind::Geometry,
     "measurement geometry must be finite, within 1e9 user units, and have at most 2048 vertices"},
    {MeasureErrorKind::SnapTolerance, "snap tolerance must be between 0 and 10000 user units"},
    {MeasureErrorKind::NoNumberFormat, "measurement scale lacks a number format"},
    {MeasureErrorKind::NumberFormat, "invalid measurement number format"},
    {MeasureErrorKind::CompoundUnits, "compound measurement units are not supported yet"},
    {MeasureErrorKind::NumberFormatDictionary, "invalid number format dictionary"},
    {MeasureErrorKind::FractionalFormat, "fractional measurement formats are not supported yet"},
    {MeasureErrorKind::UnsupportedPrecision, "unsupported measurement precision"},
    {MeasureErrorKind::NoConversionFactor, "missing conversion factor"},
    {MeasureErrorKind::ScaleFactors, "scale factors must be finite and between 1e-12 and 1e12"},
    {MeasureErrorKind::Precision, "precision must be between 0 and 6 decimal places"},
    {MeasureErrorKind::UnitLabel, "unit labels must be 1 to 24 printable characters"},
    {MeasureErrorKind::ScaleRatio, "invalid scale ratio"},
    {MeasureErrorKind::CalibrationDistance, "calibration distance must be finite and positive"},
    {MeasureErrorKind::CalibrationPoints, "calibration needs two distinct points"},
    {MeasureErrorKind::MeasureDictionary, "invalid measure dictionary"},
    {MeasureErrorKind::NotRectilinear, "only rectilinear measurement scales are supported"},
    {MeasureErrorKind::NoCyx, "Y scale requires CYX for lengths and areas"},
    {MeasureErrorKind::MixedUnits,
     "different coordinate and distance units are not supported yet"},
    {MeasureErrorKind::NoMeasurementPage, "measurement page does not exist"},
    {MeasureErrorKind::Viewport,
     "viewport needs a positive rectangle and a name of at most 256 bytes"},
    {MeasureErrorKind::PageViewports, "invalid page viewports"},
    {MeasureErrorKind::TooManyViewports, "page has too many measurement viewports"},
    {MeasureErrorKind::ViewportWithoutScale, "viewport has no measurement scale"},
    {MeasureErrorKind::PageTransform, "invalid page transform"},
    {MeasureErrorKind::DistancePoints, "distance needs exactly two points"},
    {MeasureErrorKind::PerimeterPoints, "perimeter needs at least two points"},
    {MeasureErrorKind::AreaPoints, "area needs at least three points"},
    {MeasureErrorKind::RepeatedVertex, "adjacent measurement vertices must be distinct"},
    {MeasureErrorKind::SelfIntersecting, "area boundary must not intersect itself"},
    {MeasureErrorKind::Overflow, "measurement overflows its scale"},
    {MeasureErrorKind::NoAnnotations, "page has no annotations"},
    {MeasureErrorKind::NoMeasurement, "measurement annotation does not exist"},
    {MeasureErrorKind::InlineAnnotation, "inline measurement annotations cannot be edited yet"},
    {MeasureErrorKind::AnnotationDictionary, "invalid annotation dictionary"},
    {MeasureErrorKind::NotPositive, "measurement must have a positive length or area"},
    {MeasureErrorKind::LabelTooLong, "measurement label and author must be at most 512 bytes"},
    {MeasureErrorKind::NoScale, "measurement has no scale"},
    {MeasureErrorKind::NoVertices, "measurement has no vertices"},
    {MeasureErrorKind::Vertices, "invalid measurement vertices"},
    {MeasureErrorKind::VertexCount, "invalid measurement vertex count"},
    {MeasureErrorKind::Vertex, "invalid vertex"},
}};
static_assert(folium_feature::in_kind_order(kMeasureTemplates));

// `kind()` says which failure; only the payload that kind uses is filled.
class MeasureError : public folium_feature::ErrorBase<MeasureError, MeasureErrorKind, kMeasureTemplates> {
 public:
  std::string operation;
  folium_annot::AnnotError annot;
  folium_cos::CosError cos;

  // The error of an operation not written yet, named as its message shows it.
  static MeasureError not_built(std::string operation);
  // The annotation layer refused to add the measurement.
  static MeasureError annot_error(folium_annot::AnnotError error);
  // The object layer refused a change.
  static MeasureError cos_error(folium_cos::CosError error);
  // One of the library's own refusals is `of(kind)`.

  // The named values of the kind's template, wrapped errors said through `translate`; the
  // sentence shown to users is `message()`, e.g. "measuring is not built yet".
  folium_feature::Args args(folium_feature::Translate translate) const;

  friend bool operator==(const MeasureError&, const MeasureError&) = default;
};

}  // namespace folium_measure
