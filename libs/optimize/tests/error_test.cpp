// The optimiser's operations not written yet refuse with their typed error, and the
// error's one message gives each kind its words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/optimize/audit.hpp"
#include "folium/optimize/error.hpp"
#include "folium/optimize/optimize.hpp"

namespace {

using folium_optimize::OptimizeError;

TEST(OptimizeError, EachKindWithItsMessage) {
  struct Case {
    OptimizeError error;
    OptimizeError::Kind kind;
    std::string message;
  };
  const std::vector<Case> cases = {
      {OptimizeError::not_built("optimisation"), OptimizeError::Kind::NotBuilt,
       "optimisation is not built yet"},
      {OptimizeError::refused("the optimization was cancelled"), OptimizeError::Kind::Refused,
       "the optimization was cancelled"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.kind, c.kind) << c.message;
    EXPECT_EQ(c.error.message(), c.message);
  }
}

TEST(OptimizeError, OperationsNotWrittenYetSayWhich) {
  folium_cos::document::Document store;
  const std::vector<std::pair<OptimizeError, std::string>> cases = {
      {folium_optimize::optimized_bytes(store, {}).error(), "optimisation"},
      {folium_optimize::audit::audit_space(store, 1000).error(), "the space audit"},
  };
  for (const auto& [error, operation] : cases) {
    EXPECT_EQ(error, OptimizeError::not_built(operation));
    EXPECT_EQ(error.message(), operation + " is not built yet");
  }
}

}  // namespace
