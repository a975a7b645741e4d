#pragma once
// The loose reading of UTF-8 that names and field texts shown back to the user take: a lead
// byte and as many continuation bytes as it asks for make one character, whatever it
// encodes; anything else is one byte that stands for U+FFFD.

#include <cstddef>
#include <string_view>

namespace folium_engine::detail {

// The length of the character starting at `i`, or 0 when the bytes there make none.
inline std::size_t sequence_length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const std::size_t len = b < 0x80         ? 1
                          : (b >> 5) == 6  ? 2
                          : (b >> 4) == 14 ? 3
                          : (b >> 3) == 30 ? 4
                                           : 0;
  if (len == 0 || i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return len;
}

}  // namespace folium_engine::detail
