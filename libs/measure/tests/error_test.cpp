// The measuring operations not written yet refuse with their typed error, and the
// error's one message gives each kind its words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/measure/error.hpp"
#include "folium/measure/measure.hpp"

namespace {

using folium_measure::MeasureError;

TEST(MeasureError, EachKindWithItsMessage) {
  struct Case {
    MeasureError error;
    MeasureError::Kind kind;
    std::string message;
  };
  const std::vector<Case> cases = {
      {MeasureError::not_built("measuring"), MeasureError::Kind::NotBuilt,
       "measuring is not built yet"},
      {MeasureError::annot_error(folium_annot::AnnotError::no_such_page(4)),
       MeasureError::Kind::Annot, folium_annot::AnnotError::no_such_page(4).message()},
      {MeasureError::invalid("invalid page transform"), MeasureError::Kind::Invalid,
       "invalid page transform"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.kind, c.kind) << c.message;
    EXPECT_EQ(c.error.message(), c.message);
  }
}

TEST(MeasureError, OperationsNotWrittenYetSayWhich) {
  folium_cos::document::Document store;
  const std::vector<std::pair<MeasureError, std::string>> cases = {
      {folium_measure::add(store, {}).error(), "measuring"},
      {folium_measure::list(store).error(), "listing measurements"},
  };
  for (const auto& [error, operation] : cases) {
    EXPECT_EQ(error, MeasureError::not_built(operation));
    EXPECT_EQ(error.message(), operation + " is not built yet");
  }
}

}  // namespace
