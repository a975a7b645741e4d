#pragma once
// A number as content streams and form data write it: a fixed count of decimals at the most,
// no trailing zeros, no exponent and never "-0". The digits do not depend on the C locale,
// and the largest double is written whole.

#include <charconv>
#include <cmath>
#include <string>

namespace folium_cos {

// `value` rounded to `places` decimals (0 to 9); a value that is not finite is written "0",
// since a content stream has no way to write an infinity or not-a-number.
inline std::string short_decimal(double value, int places) {
  if (!std::isfinite(value)) return "0";
  // The largest finite double has 309 integer digits, with room for the sign and decimals.
  char buffer[330];
  const auto [end, failed] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
  if (failed != std::errc()) return "0";
  std::string out(buffer, end);
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  if (out == "-0") return "0";
  return out;
}

}  // namespace folium_cos
