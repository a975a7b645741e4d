// The error's one message gives each kind its words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/measure/error.hpp"

namespace {

using folium_measure::MeasureError;

// Builds one error through each route (a text value, a wrapped library error, a bare kind) and
// checks that kind and message agree.
TEST(MeasureError, EachKindWithItsMessage) {
  struct Case {
    MeasureError error;
    MeasureError::Kind kind;
    std::string message;
  };
  // The wrapped case takes its expected text from the annotation error itself, so only changes
  // made by wrapping can fail it.
  const std::vector<Case> cases = {
      {MeasureError::not_built("measuring"), MeasureError::Kind::NotBuilt,
       "measuring is not built yet"},
      {MeasureError::annot_error(folium_annot::AnnotError::no_such_page(4)),
       MeasureError::Kind::Annot, folium_annot::AnnotError::no_such_page(4).message()},
      {MeasureError::of(MeasureError::Kind::PageTransform), MeasureError::Kind::PageTransform,
       "invalid page transform"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.kind(), c.kind) << c.message;
    EXPECT_EQ(c.error.message(), c.message);
  }
}

}  // namespace
