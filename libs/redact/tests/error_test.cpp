// The redaction operations not written yet refuse with their typed error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/redact/error.hpp"
#include "folium/redact/redact.hpp"

namespace {

using folium_redact::RedactError;

// Calls three redaction operations on an empty document and compares each returned error both as a
// value and as message text.
TEST(RedactError, OperationsNotWrittenYetSayWhich) {
  namespace sanitize = folium_redact::sanitize;
  folium_cos::document::Document store;
  // The operations run while this table is filled and each entry takes .error() at once, so a row
  // is valid only while its operation fails.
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
