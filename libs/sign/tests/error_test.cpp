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
  // The refusal of an operation still being written names it.
  const SignError refusal = SignError::not_built("listing signatures");
  EXPECT_EQ(refusal.message(), "listing signatures is not built yet");
  // Listing is built: a document without bytes or fields lists nothing and digests nothing.
  const auto listed = pdf::list_signatures(store, {}, {}, digests);
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->empty());
  EXPECT_EQ(digests.digests_computed(), 0u);
  // Signing is built: a document without a catalog is refused as such.
  EXPECT_EQ(pdf::sign(store, {}, {}).error(), SignError::of(SignError::Kind::NoCatalog));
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
      {SignError::of(SignError::Kind::CryptoFailed, "HMAC"), "HMAC failed"},
      {SignError::of(SignError::Kind::SecurityUnsaved),
       "save the document's new security settings before signing it"},
      {from_cos, cos.message()},
  };
  for (const auto& [error, shown] : cases) EXPECT_EQ(error.message(), shown);
  EXPECT_EQ(from_cos.kind(), SignError::Kind::Cos);
  EXPECT_EQ(from_cos.cos, cos);
  EXPECT_NE(SignError::of(SignError::Kind::CryptoFailed, "x"),
            SignError::of(SignError::Kind::PageTree, "x"));
}

}  // namespace
