// The signing operations not written yet refuse with their typed error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/sign/error.hpp"
#include "folium/sign/pdf.hpp"

namespace {

using folium_sign::SignError;

TEST(SignError, OperationsNotWrittenYetSayWhich) {
  namespace pdf = folium_sign::pdf;
  folium_cos::document::Document store;
  pdf::DigestCache digests;
  const std::vector<std::pair<SignError, std::string>> cases = {
      {pdf::list_signatures(store, {}, {}, digests).error(), "listing signatures"},
      {pdf::sign_inner(store, {"Ana"}, {}).error(), "signing"},
  };
  for (const auto& [error, operation] : cases) {
    EXPECT_EQ(error, SignError::not_built(operation));
    EXPECT_EQ(error.message(), operation + " is not built yet");
  }
  EXPECT_TRUE(digests.digests.empty());
}

}  // namespace
