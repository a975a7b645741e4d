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
  };
  for (const auto& [error, operation] : cases) {
    EXPECT_EQ(error, SignError::not_built(operation));
    EXPECT_EQ(error.message(), operation + " is not built yet");
  }
  EXPECT_TRUE(digests.digests.empty());
  // Signing is built: a document without a catalog is refused as such.
  EXPECT_EQ(pdf::sign(store, {}, {}).error(), SignError::pdf("the document has no catalog"));
}

}  // namespace

namespace {

using folium_sign::SignError;

TEST(SignError, EachKindShowsItsText) {
  const auto cos = folium_cos::CosError::syntax("unexpected byte 0x29", 3);
  const SignError from_cos = cos;
  const std::vector<std::pair<SignError, std::string>> cases = {
      {SignError::malformed("truncated DER"), "malformed data: truncated DER"},
      {SignError::unsupported("digest 1.2.3"), "not supported: digest 1.2.3"},
      {SignError::wrong_password(), "the password is incorrect"},
      {SignError::crypto("the key store refused"), "the key store refused"},
      {SignError::pdf("the document is restricted"), "the document is restricted"},
      {from_cos, cos.message()},
  };
  for (const auto& [error, shown] : cases) EXPECT_EQ(error.message(), shown);
  EXPECT_EQ(from_cos.kind, SignError::Kind::Cos);
  EXPECT_EQ(from_cos.cos, cos);
  EXPECT_NE(SignError::crypto("x"), SignError::pdf("x"));
}

}  // namespace
