// The names the settings give the combine list's sort keys.

#include "folium/ui/combine/columns.hpp"

#include <cstddef>

namespace folium_ui::combine_ui {

namespace {
constexpr std::array<std::string_view, 5> kSortKeys{"name", "pages", "size", "modified",
                                                    "warnings"};
}  // namespace

std::string_view sort_key_name(SortKey key) { return kSortKeys[static_cast<std::size_t>(key)]; }

std::optional<SortKey> parse_sort_key(std::string_view name) {
  for (std::size_t i = 0; i < kSortKeys.size(); ++i)
    if (kSortKeys[i] == name) return static_cast<SortKey>(i);
  return std::nullopt;
}

}  // namespace folium_ui::combine_ui
