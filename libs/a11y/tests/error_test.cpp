// The accessibility operations not written yet refuse with their typed error, and every
// rule has its shown name.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "folium/a11y/alt.hpp"
#include "folium/a11y/check.hpp"
#include "folium/a11y/error.hpp"
#include "folium/a11y/tags.hpp"

namespace {

using folium_a11y::A11yError;

TEST(A11yError, OperationsNotWrittenYetSayWhich) {
  folium_cos::document::Document store;
  const folium_cos::object::ObjRef figure{12, 0};
  const std::vector<std::pair<A11yError, std::string>> cases = {
      {folium_a11y::check(store, {}).error(), "the accessibility check"},
      {folium_a11y::tags::tags(store).error(), "reading the tags"},
      {folium_a11y::alt::figures(store).error(), "listing figures"},
      {folium_a11y::tags::headings(store).error(), "Reading headings"},
      {folium_a11y::alt::set_alt(store, figure, "A chart").error(), "Setting alternate text"},
      {folium_a11y::alt::mark_decorative(store, figure).error(), "Marking decorative content"},
  };
  for (const auto& [error, operation] : cases) {
    EXPECT_EQ(error, A11yError::not_built(operation));
    EXPECT_EQ(error.message(), operation + " is not built yet");
  }
}

TEST(A11yRules, EveryRuleHasItsOwnName) {
  using folium_a11y::Rule;
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < folium_a11y::RULE_COUNT; ++i)
    names.insert(folium_a11y::rule_name(static_cast<Rule>(i)));
  EXPECT_EQ(names.size(), folium_a11y::RULE_COUNT);
  EXPECT_EQ(folium_a11y::rule_name(Rule::TaggedPdf), "Tagged PDF");
  EXPECT_EQ(folium_a11y::rule_name(Rule::AppropriateNesting), "Appropriate nesting");
  EXPECT_EQ(folium_a11y::rule_name(static_cast<Rule>(folium_a11y::RULE_COUNT)), "Unknown rule");
}

}  // namespace
