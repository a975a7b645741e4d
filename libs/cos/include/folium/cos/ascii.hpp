#pragma once
// ASCII case for the names, keywords and settings that files and users write in any case:
// only A to Z change, so UTF-8 text passes through untouched and still compares byte for
// byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace folium_cos::ascii {

// `c` in lower case when it is one of A to Z; any other byte as it is.
constexpr char ascii_lower_char(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower_char(c);
  return out;
}

// Whether `a` and `b` are the same but for the case of A to Z.
constexpr bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower_char(a[i]) != ascii_lower_char(b[i])) return false;
  return true;
}

}  // namespace folium_cos::ascii
