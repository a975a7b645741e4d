// The redaction operations not written yet refuse with their typed error, and the
// error's one message gives each kind its words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/redact/error.hpp"
#include "folium/redact/redact.hpp"

namespace {

using folium_redact::RedactError;

TEST(RedactError, EachKindWithItsMessage) {
  struct Case {
    RedactError error;
    RedactError::Kind kind;
    std::string message;
  };
  const std::vector<Case> cases = {
      {RedactError::not_built("applying redactions"), RedactError::Kind::NotBuilt,
       "applying redactions is not built yet"},
      {RedactError::refused("there are no redaction marks to apply"), RedactError::Kind::Refused,
       "there are no redaction marks to apply"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.kind, c.kind) << c.message;
    EXPECT_EQ(c.error.message(), c.message);
  }
}

TEST(RedactError, OperationsNotWrittenYetSayWhich) {
  namespace sanitize = folium_redact::sanitize;
  folium_cos::document::Document store;
  const std::vector<std::pair<RedactError, std::string>> cases = {
      {folium_redact::apply(store, std::nullopt).error(), "applying redactions"},
      {sanitize::scan(store).error(), "finding hidden information"},
      {sanitize::remove_hidden(store, {sanitize::Hidden::Metadata}).error(),
       "removing hidden information"},
  };
  for (const auto& [error, operation] : cases) {
    EXPECT_EQ(error, RedactError::not_built(operation));
    EXPECT_EQ(error.message(), operation + " is not built yet");
  }
}

}  // namespace
