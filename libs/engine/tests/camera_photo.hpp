#pragma once
// Synthetic camera photos: a light sheet of paper drawn as a quadrilateral on a dark, noisy
// table, with the sheet's corners known exactly.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "folium/geom/perspective.hpp"

namespace folium_engine::test {

using Quad = folium_geom::perspective::Quad;

// Premultiplied opaque RGBA of `width` × `height` pixels: `paper` (clockwise corners)
// filled with grey 235 over a table of grey 40 with ±20 of noise.
inline std::vector<std::uint8_t> photo(std::uint32_t width, std::uint32_t height, const Quad& paper,
                                       std::uint32_t seed = 1) {
  std::vector<std::uint8_t> out(std::size_t{width} * height * 4, 255);
  std::uint32_t state = seed * 2654435761u + 12345u;
  const auto inside = [&](double x, double y) {
    bool positive = false, negative = false;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto& a = paper[i];
      const auto& b = paper[(i + 1) % 4];
      const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
      positive = positive || cross > 0;
      negative = negative || cross < 0;
    }
    return !(positive && negative);
  };
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const int noise = static_cast<int>((state >> 24) % 41) - 20;
      const int grey = inside(x + 0.5, y + 0.5) ? 235 + noise / 4 : 40 + noise;
      std::uint8_t* p = &out[(std::size_t{y} * width + x) * 4];
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::clamp(grey, 0, 255));
    }
  return out;
}

// RGBA without its alpha, for the encoders.
inline std::vector<std::uint8_t> rgb_of(const std::vector<std::uint8_t>& rgba) {
  std::vector<std::uint8_t> out;
  out.reserve(rgba.size() / 4 * 3);
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) out.insert(out.end(), &rgba[i], &rgba[i] + 3);
  return out;
}

}  // namespace folium_engine::test
