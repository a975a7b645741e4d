#pragma once
// ASCII white space around the names, numbers and settings the screens read: what a
// person may type around them, never part of them.

#include <string_view>

namespace folium_ui::ascii {

inline constexpr std::string_view kBlanks = " \t\n\r\f\v";

inline std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kBlanks) - b + 1);
}

}  // namespace folium_ui::ascii
