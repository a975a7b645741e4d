// The PDF/A operations not written yet refuse with their typed error and its words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/preflight/error.hpp"
#include "folium/preflight/preflight.hpp"

namespace {

using folium_preflight::PreflightError;

TEST(PreflightError, OperationsNotWrittenYetSayWhich) {
  folium_cos::document::Document store;
  const std::vector<std::pair<PreflightError, std::string>> cases = {
      {folium_preflight::verify(store, 2).error(), "PDF/A verification is not built yet"},
      {folium_preflight::declared(store).error(),
       "reading the declared standards is not built yet"},
  };
  for (const auto& [error, message] : cases) {
    EXPECT_EQ(error.kind(), PreflightError::Kind::NotBuilt);
    EXPECT_EQ(error.message(), message);
  }
}

}  // namespace
