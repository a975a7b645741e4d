// The names the settings give the combine list's sort keys.

#include "folium/ui/combine/columns.hpp"

#include <cstddef>

#include "folium/feature/names.hpp"

namespace folium_ui::combine_ui {

namespace {
constexpr std::array<std::string_view, 5> kSortKeys{"name", "pages", "size", "modified",
                                                    "warnings"};
}  // namespace

std::string_view sort_key_name(SortKey key) { return folium_feature::name_of(kSortKeys, key); }

std::optional<SortKey> parse_sort_key(std::string_view name) {
  return folium_feature::value_named<SortKey>(kSortKeys, name);
}

}  // namespace folium_ui::combine_ui
