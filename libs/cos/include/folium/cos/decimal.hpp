#pragma once
// A number as content streams, appearance strings and form data write it: fixed-point to a
// given number of places, with the trailing zeros and a bare point dropped ("1.5", "3",
// "-0.25"). The digits do not depend on the C locale, and the largest double is written
// whole.

#include <charconv>
#include <cmath>
#include <string>

namespace folium_cos {

namespace decimal {

// `value` written to `places` decimals (0 to 80), then trimmed. What a writer does with
// "-0", infinities and not-a-number ("inf", "nan") stays the writer's own choice.
inline std::string trimmed(double value, int places) {
  // The largest finite double has 309 integer digits, with room for the sign and 80 places.
  char buffer[400];
  const auto [end, failed] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
  if (failed != std::errc()) return {};
  std::string out(buffer, end);
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

}  // namespace decimal

// `value` rounded to `places` decimals (0 to 9), never "-0"; a value that is not finite is
// written "0", since a content stream has no way to write an infinity or not-a-number.
inline std::string short_decimal(double value, int places) {
  if (!std::isfinite(value)) return "0";
  std::string out = decimal::trimmed(value, places);
  if (out.empty() || out == "-0") return "0";
  return out;
}

}  // namespace folium_cos
