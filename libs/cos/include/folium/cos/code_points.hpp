#pragma once
// Text as a row of code points and back, for the steps that count, test or search characters
// rather than bytes. Reading never fails: each malformed sequence becomes one U+FFFD, as
// `next_utf8` reads it.

#include <string>
#include <string_view>

#include "folium/cos/utf8.hpp"

namespace folium_cos::utf8 {

inline std::u32string code_points(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  bool ok = true;
  for (std::size_t i = 0; i < s.size();) out.push_back(next_utf8(s, i, ok));
  return out;
}

inline std::string from_code_points(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) append_utf8(out, c);
  return out;
}

}  // namespace folium_cos::utf8
