// The feature libraries' shared error table: every kind has its template and a sample of
// each fills it; the operation is translated into the template.

#include <gtest/gtest.h>

#include <optional>

#include "folium/feature/error.hpp"
#include "folium/testing/error_table.hpp"

namespace {

struct SampleTag;
using SampleError = folium_feature::Error<SampleTag>;

#pragma GCC diagnostic error "-Wswitch"
std::optional<SampleError> feature_sample(folium_feature::FeatureErrorKind kind) {
  using K = folium_feature::FeatureErrorKind;
  switch (kind) {
    case K::NotBuilt:
      return SampleError::not_built("reading the tags");
  }
  return std::nullopt;
}

TEST(FeatureErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<SampleError>(feature_sample);
}

}  // namespace
