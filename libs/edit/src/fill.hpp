#pragma once
// Operator and message text with "{}" holes filled in order (the compiler's library has no
// std::format yet).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace folium_edit::detail {

inline std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size() + 16 * values.size());
  auto next = values.begin();
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t hole = pattern.find("{}", at);
    if (hole == std::string_view::npos || next == values.end()) break;
    out.append(pattern.substr(at, hole - at));
    out.append(*next++);
    at = hole + 2;
  }
  out.append(pattern.substr(std::min(at, pattern.size())));
  return out;
}

// Upper-case hexadecimal of at least `digits` digits.
inline std::string hex(std::uint32_t value, std::size_t digits, bool upper = true) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), set[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (out.size() < digits) out.insert(0, digits - out.size(), '0');
  return out;
}

}  // namespace folium_edit::detail
