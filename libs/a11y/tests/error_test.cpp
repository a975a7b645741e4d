// The edits' errors are kept whole, and every rule has its shown name.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "folium/a11y/alt.hpp"
#include "folium/a11y/check.hpp"
#include "folium/a11y/error.hpp"
#include "folium/a11y/tags.hpp"

namespace {

using folium_a11y::A11yError;

TEST(A11yError, EditErrorsAreKeptWhole) {
  using folium_a11y::AltError;
  using folium_a11y::TagError;
  // Each error converts to A11yError, which must report the kind of its wrapper and pass the
  // message on unchanged. The last case goes through two layers: a CosError inside an AltError has
  // kind Alt but keeps its own words. A reference prints both numbers, so {12, 3} gives "12 3 R",
  // while not_figure prints only the object number.
  const std::vector<std::tuple<A11yError, A11yError::Kind, std::string>> cases = {
      {TagError::of(folium_a11y::TagErrorKind::AlreadyThere), A11yError::Kind::Tag,
       "the tag is already at the requested position"},
      {TagError::not_found({12, 3}), A11yError::Kind::Tag,
       "object 12 3 R is not a reachable indirect structure tag"},
      {AltError::of(folium_a11y::AltErrorKind::NoTags), A11yError::Kind::Alt,
       "the document has no tags"},
      {AltError::not_figure(7), A11yError::Kind::Alt, "object 7 is not a figure"},
      {AltError::of_cos(folium_cos::CosError::not_dictionary({9, 0})), A11yError::Kind::Alt,
       "object 9 0 R is not a dictionary"},
  };
  for (const auto& [error, kind, text] : cases) {
    EXPECT_EQ(error.kind(), kind) << text;
    EXPECT_EQ(error.message(), text);
  }
  // The wrapped error is the same value, not its words.
  EXPECT_EQ(std::get<1>(cases[1]), A11yError::Kind::Tag);
  // Equality covers the object reference as well.
  EXPECT_EQ(*std::get<0>(cases[1]).get_if<TagError>(), TagError::not_found({12, 3}));
}

TEST(A11yRules, EveryRuleHasItsOwnName) {
  using folium_a11y::Rule;
  // A set drops duplicates, so its size reaches RULE_COUNT only when no two rules share a name.
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < folium_a11y::RULE_COUNT; ++i)
    names.insert(folium_a11y::rule_name(static_cast<Rule>(i)));
  EXPECT_EQ(names.size(), folium_a11y::RULE_COUNT);
  EXPECT_EQ(folium_a11y::rule_name(Rule::TaggedPdf), "Tagged PDF");
  EXPECT_EQ(folium_a11y::rule_name(Rule::AppropriateNesting), "Appropriate nesting");
  // The number just past the last rule falls back to a fixed text instead of reading beyond the
  // names.
  EXPECT_EQ(folium_a11y::rule_name(static_cast<Rule>(folium_a11y::RULE_COUNT)), "Unknown rule");
}

}  // namespace
