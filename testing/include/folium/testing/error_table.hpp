#pragma once
// The check every library's error table passes: each kind has its English template, and a
// sample of each kind fills every placeholder of it.
//
//   #pragma GCC diagnostic error "-Wswitch"   // a kind missing from `sample` fails the build
//   std::optional<CosError> sample(CosError::Kind kind) { switch (kind) { ... } return {}; }
//   TEST(CosErrorTable, ...) { folium_testing::expect_error_table<CosError>(sample); }

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "folium/feature/kinds.hpp"

namespace folium_testing {

// The "{name}"s of a template, in order.
inline std::set<std::string, std::less<>> placeholders(std::string_view text) {
  std::set<std::string, std::less<>> out;
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.emplace(text.substr(open + 1, close - open - 1));
  }
  return out;
}

// `sample` gives one error of each kind (written as a switch over every kind) and nothing
// for a number that is no kind.
template <folium_feature::Shaped E, class Sample>
void expect_error_table(Sample sample) {
  using Kind = typename E::Kind;
  using Shape = folium_feature::Shape<E>;
  std::size_t kinds = 0;
  for (unsigned u = 0; u < 256; ++u) {
    const auto kind = static_cast<Kind>(u);
    const std::optional<E> error = sample(kind);
    if (!error) continue;
    ++kinds;
    SCOPED_TRACE("kind " + std::to_string(u));
    EXPECT_TRUE(Shape::kind(*error) == kind) << "the sample is of another kind";
    const std::string_view templ = folium_feature::template_of(Shape::templates, kind);
    ASSERT_FALSE(templ.empty()) << "no template";
    std::set<std::string, std::less<>> given;
    for (const auto& arg : Shape::args(*error, folium_feature::english)) given.emplace(arg.name);
    for (const auto& name : placeholders(templ))
      EXPECT_TRUE(given.contains(name)) << templ << ": nothing fills {" << name << "}";
    const std::string said = folium_feature::say(*error);
    EXPECT_EQ(said.find('{'), std::string::npos) << said;
    EXPECT_FALSE(said.empty());
  }
  EXPECT_EQ(kinds, Shape::templates.size()) << "a row of the table has no kind, or a kind no row";
  EXPECT_TRUE(folium_feature::in_kind_order(Shape::templates));
}

}  // namespace folium_testing
