// The optimiser's operations not written yet refuse with their typed error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/optimize/audit.hpp"
#include "folium/optimize/error.hpp"
#include "folium/optimize/optimize.hpp"

namespace {

using folium_optimize::OptimizeError;

// Each case pairs the error an operation returned with that operation's name. Comparing the error
// value and the message text separately means that a wrong operation name and a changed wording
// both fail, and the name is the only part that varies.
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
