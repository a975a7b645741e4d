#pragma once
// Pictures that outside renderers write as binary PPM ("P6"): where the pixels begin.

#include <cctype>
#include <cstddef>
#include <string>

namespace folium_testing {

// The offset of the first pixel byte in a binary PPM's text: past its four header fields
// (magic, width, height, maximum value) and the one white-space byte after the last.
inline std::size_t ppm_pixels_start(const std::string& ppm) {
  std::size_t at = 0;
  for (int fields = 0; fields < 4; ++fields) {
    while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
  }
  return at + 1;
}

}  // namespace folium_testing
