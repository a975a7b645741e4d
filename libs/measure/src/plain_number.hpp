#pragma once
// Numbers printed as plain decimals, never with an exponent.

#include <charconv>
#include <string>

namespace folium_measure {

inline std::string plain_number(double v) {
  char buf[400];
  const auto done = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, done.ptr);
}

// `v` with exactly `decimals` decimals, rounded on the exact binary value.
inline std::string fixed_number(double v, int decimals) {
  char buf[400];
  const auto done = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, done.ptr);
}

}  // namespace folium_measure
