#pragma once
// The combine list's columns: the order they sort by and their widths, kept between runs.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace folium_ui::combine_ui {

enum class SortKey : std::uint8_t { Name, Pages, Size, Modified, Warnings };
// The key's name in the settings ("name", "pages", ...); none for a name of no key.
std::string_view sort_key_name(SortKey key);
std::optional<SortKey> parse_sort_key(std::string_view name);

struct CombineColumns {
  std::array<SortKey, 5> order{SortKey::Name, SortKey::Pages, SortKey::Size, SortKey::Modified,
                               SortKey::Warnings};
  std::optional<std::array<float, 5>> widths;
  friend bool operator==(const CombineColumns&, const CombineColumns&) = default;
};

}  // namespace folium_ui::combine_ui
