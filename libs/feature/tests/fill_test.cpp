// The one "{name}" filler and the shape's helpers: values never scanned again, unknown
// placeholders kept, a document's text bounded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/feature/fill.hpp"
#include "folium/feature/kinds.hpp"

namespace {

using folium_feature::fill;
using folium_feature::Named;

TEST(Fill, PlaceholdersTakeTheirValuesOnce) {
  struct Row {
    const char* templ;
    std::vector<Named> named;
    const char* filled;
  };
  const std::vector<Row> rows = {
      {"page {page} of {count}", {{"page", "2"}, {"count", "9"}}, "page 2 of 9"},
      {"{a} and {b}", {{"a", "{b}"}, {"b", "x"}}, "{b} and x"},  // a value is not rescanned
      {"{x}{y}", {{"y", "1"}}, "{x}1"},                          // an unknown name stays
      {"{a} and {b", {{"a", "1"}, {"b", "2"}}, "1 and {b"},      // an unclosed brace stays
      {"{a{b}", {{"b", "2"}}, "{a2"},                            // the scan goes on inside
      {"{}", {{"", "empty"}}, "empty"},
      {"%s {n}", {{"n", "%d"}}, "%s %d"},            // no format directives
      {"{n} {n}", {{"n", "7"}, {"n", "8"}}, "7 7"},  // the first value wins
      {"no holes", {}, "no holes"},
      {"", {{"a", "1"}}, ""},
  };
  for (const auto& row : rows) EXPECT_EQ(fill(row.templ, row.named), row.filled) << row.templ;
}

TEST(Fill, ADocumentsTextIsBoundedToTheNoticeLength) {
  EXPECT_EQ(folium_feature::data("Total {x} %s"), "Total {x} %s");
  EXPECT_EQ(folium_feature::data(std::string(200, 'a')), std::string(200, 'a'));
  EXPECT_EQ(folium_feature::data(std::string(201, 'a')), std::string(200, 'a') + "\u2026");
  // Counted in characters, cut between whole UTF-8 sequences.
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "\u00e7";
  const std::string cut = folium_feature::data(accents);
  EXPECT_EQ(cut, accents.substr(0, 400) + "\u2026");
}

}  // namespace
