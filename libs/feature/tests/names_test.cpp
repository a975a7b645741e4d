// An enum's names in a table: every value and its name go both ways, a name the table
// lacks gives no value, and a value past the table gives no name instead of reading past it.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "folium/feature/names.hpp"

namespace {

enum class Shade : std::uint8_t { Light, Medium, Dark };

constexpr std::array<std::string_view, 3> kShades{"light", "medium", "dark"};

TEST(Names, ValuesAndNamesGoBothWays) {
  struct Row {
    Shade shade;
    std::string_view name;
  };
  for (const Row row : {Row{Shade::Light, "light"}, Row{Shade::Medium, "medium"},
                        Row{Shade::Dark, "dark"}}) {
    EXPECT_EQ(folium_feature::name_of(kShades, row.shade), row.name);
    EXPECT_EQ(folium_feature::value_named<Shade>(kShades, row.name), row.shade) << row.name;
  }
}

TEST(Names, UnknownNamesAndValuesPastTheTableGiveNothing) {
  // Names match whole and by case: a prefix, another case, an empty name or one with a
  // trailing blank is not a value.
  for (const std::string_view name : {"dar", "Dark", "", "dark ", "darker"})
    EXPECT_EQ(folium_feature::value_named<Shade>(kShades, name), std::nullopt) << name;
  EXPECT_EQ(folium_feature::name_of(kShades, static_cast<Shade>(3)), "");
  EXPECT_EQ(folium_feature::name_of(kShades, static_cast<Shade>(255)), "");
}

}  // namespace
