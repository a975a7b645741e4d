// The feature libraries' shared error: each library's messages in one table, what makes two
// errors equal, and each library's error a type of its own.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "folium/a11y/error.hpp"
#include "folium/edit/error.hpp"
#include "folium/export/error.hpp"
#include "folium/optimize/error.hpp"
#include "folium/preflight/error.hpp"
#include "folium/redact/error.hpp"
#include "folium/sign/error.hpp"
#include "folium/xfa/error.hpp"

namespace {

using folium_a11y::A11yError;
using folium_edit::EditError;
using folium_export::ExportError;
using folium_optimize::OptimizeError;
using folium_preflight::PreflightError;
using folium_redact::RedactError;
using folium_sign::SignError;
using folium_xfa::XfaError;

// One row of the table, whatever library's error it holds.
struct Case {
  // Kept as a bool because each library's kind may be a different type, which one vector of rows
  // could not hold; `row` compares while the type is still known.
  bool kind_matches;
  std::string message;
  std::string expected;
};

// `E` is deduced from the error alone, as `typename E::Kind` takes no part in deduction, so the
// expected kind has to convert to the kind type of that same error.
template <class E>
Case row(const E& error, typename E::Kind kind, std::string expected) {
  // The row owns its strings, so the temporary error passed in may end with the call.
  return {error.kind() == kind, error.message(), std::move(expected)};
}

TEST(FeatureError, EachLibraryKindWithItsMessage) {
  // Values show up inside the text: `unreadable(2)` gives "page 2 has content...", and the wrapped
  // syntax error at offset 0 is said in its own words, with nothing added by the preflight error.
  const std::vector<Case> cases = {
      row(EditError::not_built("removing page marks"), EditError::Kind::NotBuilt,
          "removing page marks is not built yet"),
      row(SignError::not_built("signing"), SignError::Kind::NotBuilt, "signing is not built yet"),
      row(SignError::of(SignError::Kind::NoCatalog), SignError::Kind::NoCatalog,
          "the document has no catalog"),
      row(XfaError::not_xfa(), XfaError::Kind::NotXfa, "the document is not an XFA form"),
      row(RedactError::unreadable(2), RedactError::Kind::Unreadable,
          "page 2 has content that can't be read, so it can't be redacted safely"),
      row(A11yError::not_built("the accessibility check"), A11yError::Kind::NotBuilt,
          "the accessibility check is not built yet"),
      row(OptimizeError::no_page_tree(), OptimizeError::Kind::NoPageTree,
          "the document has no page tree"),
      row(PreflightError::cos_error(folium_cos::CosError::syntax("no catalog", 0)),
          PreflightError::Kind::Cos, "syntax error at byte 0: no catalog"),
      row(ExportError::not_built("exporting to Word"), ExportError::Kind::NotBuilt,
          "exporting to Word is not built yet"),
  };
  for (const auto& c : cases) {
    // A failed bool says nothing about its row, so the expected text is printed to identify it;
    // EXPECT lets the remaining rows run.
    EXPECT_TRUE(c.kind_matches) << c.expected;
    EXPECT_EQ(c.message, c.expected);
  }
}

TEST(FeatureError, EqualOnlyInKindAndWords) {
  EXPECT_EQ(SignError::not_built("signing"), SignError::not_built("signing"));
  EXPECT_NE(EditError::not_built("x"), EditError::not_built("y"));
  // Both sides are made by `cos_error`, so the difference has to come from comparing the wrapped
  // errors.
  EXPECT_NE(PreflightError::cos_error(folium_cos::CosError::not_pdf()),
            PreflightError::cos_error(folium_cos::CosError::poisoned()));
  EXPECT_NE(RedactError::refused("a"), RedactError::refused("b"));
}

// The engine holds the libraries' errors side by side and tells them apart by their type.
static_assert(!std::is_same_v<SignError, OptimizeError>);
// Checked while compiling: making two of these names aliases of one type would break the build.
static_assert(!std::is_same_v<EditError, XfaError>);
static_assert(!std::is_same_v<RedactError, A11yError>);

}  // namespace
