#pragma once
// Small pictures for tests that hand the program an image file: an uncompressed 24-bit BMP
// of one colour. Header-only and free of GoogleTest, so benchmarks can use it too.

#include <cstddef>
#include <cstdint>
#include <string>

namespace folium_testing {

// A `width` × `height` BMP, every pixel `red`, `green`, `blue`, at 72 dots per inch, so that
// a pixel is a point.
inline std::string bmp_of_colour(std::uint32_t width, std::uint32_t height, std::uint8_t red,
                                 std::uint8_t green, std::uint8_t blue) {
  const std::uint32_t row = (width * 3 + 3) / 4 * 4;
  const std::uint32_t size = 54 + row * height;
  std::string out(size, '\0');
  const auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  out[0] = 'B';
  out[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, row * height, 4);
  put(38, 2835, 4);
  put(42, 2835, 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = 54 + std::size_t{y} * row + std::size_t{x} * 3;
      out[at] = static_cast<char>(blue);
      out[at + 1] = static_cast<char>(green);
      out[at + 2] = static_cast<char>(red);
    }
  return out;
}

}  // namespace folium_testing
