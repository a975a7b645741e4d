// The feature libraries' shared error table: every kind has its template and a sample of
// each fills it; the operation is translated into the template.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "folium/feature/error.hpp"
#include "folium/feature/fault.hpp"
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

std::optional<folium_feature::Fault> fault_sample(folium_feature::FaultKind kind) {
  using K = folium_feature::FaultKind;
  switch (kind) {
    case K::Threw: return folium_feature::Fault::threw("std::bad_alloc");
    case K::Unknown: return folium_feature::Fault::unknown();
  }
  return std::nullopt;
}

TEST(FaultTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<folium_feature::Fault>(fault_sample);
}

// What an exception said is data, bounded; one that said nothing, or was no standard
// exception, is an unknown fault.
TEST(FaultTable, TheExceptionInFlightIsKeptAsData) {
  const auto caught = [](auto thrower) {
    try {
      thrower();
    } catch (...) {
      return folium_feature::Fault::current();
    }
    return folium_feature::Fault::threw("nothing thrown");
  };
  struct Case {
    folium_feature::Fault fault;
    folium_feature::FaultKind kind;
    std::string said;
  };
  using K = folium_feature::FaultKind;
  for (const Case& c : std::vector<Case>{
           {caught([] { throw std::runtime_error("boom {what} %s"); }), K::Threw, "boom {what} %s"},
           {caught([] { throw std::runtime_error(""); }), K::Unknown, "unknown error"},
           {caught([] { throw 5; }), K::Unknown, "unknown error"},
           {folium_feature::Fault::threw(std::string(300, 'x')), K::Threw,
            std::string(200, 'x') + "\u2026"},
       }) {
    EXPECT_EQ(c.fault.kind(), c.kind) << c.said;
    EXPECT_EQ(c.fault.message(), c.said);
  }
}

}  // namespace
