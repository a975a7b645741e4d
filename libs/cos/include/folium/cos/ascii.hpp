#pragma once
// ASCII case for the names, keywords and settings that files and users write in any case:
// only A to Z change, so UTF-8 text passes through untouched.

#include <string>
#include <string_view>

namespace folium_cos::ascii {

inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace folium_cos::ascii
