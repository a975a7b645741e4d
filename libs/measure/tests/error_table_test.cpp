// The measuring error's table: every kind has its template and a sample of each fills it.

#include <gtest/gtest.h>

#include <optional>

#include "folium/measure/error.hpp"
#include "folium/testing/error_table.hpp"

namespace folium_measure {
namespace {

#pragma GCC diagnostic error "-Wswitch"
// The table check walks the error kinds through this sampler. It hands back one filled error per
// kind, so the templates can be compared with what the factories produce. Kinds whose message
// carries a value go through their own factory, and the rest through `of`. A new kind needs a case
// here as well as a template.
std::optional<MeasureError> measure_sample(MeasureError::Kind kind) {
  using K = MeasureError::Kind;
  // There is no `default` on purpose: with -Wswitch raised to an error above, an enumerator left
  // out of this list stops the build.
  switch (kind) {
    case K::NotBuilt:
      return MeasureError::not_built("measuring");
    case K::Annot:
      return MeasureError::annot_error(folium_annot::AnnotError::no_such_page(4));
    case K::Cos:
      return MeasureError::cos_error(folium_cos::CosError::missing_object(9));
    // From here down a kind is its whole message, so the kind alone is enough to build the error.
    case K::Geometry:
    case K::SnapTolerance:
    case K::NoNumberFormat:
    case K::NumberFormat:
    case K::CompoundUnits:
    case K::NumberFormatDictionary:
    case K::FractionalFormat:
    case K::UnsupportedPrecision:
    case K::NoConversionFactor:
    case K::ScaleFactors:
    case K::Precision:
    case K::UnitLabel:
    case K::ScaleRatio:
    case K::CalibrationDistance:
    case K::CalibrationPoints:
    case K::MeasureDictionary:
    case K::NotRectilinear:
    case K::NoCyx:
    case K::MixedUnits:
    case K::NoMeasurementPage:
    case K::Viewport:
    case K::PageViewports:
    case K::TooManyViewports:
    case K::ViewportWithoutScale:
    case K::PageTransform:
    case K::DistancePoints:
    case K::PerimeterPoints:
    case K::AreaPoints:
    case K::RepeatedVertex:
    case K::SelfIntersecting:
    case K::Overflow:
    case K::NoAnnotations:
    case K::NoMeasurement:
    case K::InlineAnnotation:
    case K::AnnotationDictionary:
    case K::NotPositive:
    case K::LabelTooLong:
    case K::NoScale:
    case K::NoVertices:
    case K::Vertices:
    case K::VertexCount:
    case K::Vertex:
      return MeasureError::of(kind);
  }
  // Reached only by a value that names no enumerator.
  return std::nullopt;
}

TEST(MeasureErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<MeasureError>(measure_sample);
  EXPECT_EQ(MeasureError::of(MeasureError::Kind::NoScale).message(), "measurement has no scale");
  // A wrapped error shows its own words, with the 9 filled in and no prefix from measuring.
  EXPECT_EQ(MeasureError::cos_error(folium_cos::CosError::missing_object(9)).message(),
            "object 9 is missing");
}

}  // namespace
}  // namespace folium_measure
