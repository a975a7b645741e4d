#pragma once
// Names compared as ascii_lower writes them: A to Z match their small letters and every
// other byte only itself, so UTF-8 text is compared exactly. No lowered copies are made.

#include <algorithm>
#include <string_view>

namespace folium_cos::ascii {

inline constexpr char lower_char(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lower_char(x) == lower_char(y);
         });
}

}  // namespace folium_cos::ascii
