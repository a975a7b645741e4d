// The signing operations not written yet refuse with their typed error, and the error's
// one message gives each kind its words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/sign/error.hpp"
#include "folium/sign/pdf.hpp"

namespace {

using folium_sign::SignError;

TEST(SignError, EachKindWithItsMessage) {
  struct Case {
    SignError error;
    SignError::Kind kind;
    std::string message;
  };
  const std::vector<Case> cases = {
      {SignError::not_built("signing"), SignError::Kind::NotBuilt, "signing is not built yet"},
      {SignError::refused("the key does not match the certificate"), SignError::Kind::Refused,
       "the key does not match the certificate"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.kind, c.kind) << c.message;
    EXPECT_EQ(c.error.message(), c.message);
  }
}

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
