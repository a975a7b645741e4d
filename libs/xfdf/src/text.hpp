#pragma once
// Text helpers shared by the readers and writers of this library.

#include <string>
#include <string_view>

namespace folium_xfdf::detail {

// Invalid UTF-8 sequences replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
// Leading U+FEFF marks removed, any number of them.
std::string_view skip_boms(std::string_view text);
// Leading Unicode white space removed.
std::string_view skip_space(std::string_view text);
// Leading and trailing Unicode white space removed.
std::string_view trim(std::string_view text);
// Optional sign, digits, optional fraction, optional exponent; at least one digit.
bool is_decimal(std::string_view s);
// A CSV cell: between double quotes, quotes doubled, when it holds one of `specials`.
std::string quoted(std::string_view text, std::string_view specials);
// The pieces joined with ", ".
std::string join(const auto& values, std::string_view sep) {
  std::string out;
  bool first = true;
  for (const auto& v : values) {
    if (!first) out += sep;
    out += v;
    first = false;
  }
  return out;
}

}  // namespace folium_xfdf::detail
