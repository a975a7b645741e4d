#pragma once
// The graphic of a visible signature, scaled into its box by the appearance: the strokes a
// user drew, the outline of a typed name, or a picture. Points are taken as they are, x to
// the right and y upwards; only their relative positions matter.

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/bytes.hpp"

namespace folium_sign::graphic {

using Point = std::pair<double, double>;

// Drawn strokes: smoothed curves stroked in black with round caps and joins.
struct Strokes {
  std::vector<std::vector<Point>> strokes;
};

// Closed outlines filled black with the even-odd rule.
struct Outline {
  std::vector<std::vector<Point>> outlines;
};

// A picture: four bytes a pixel (red, green, blue, alpha), rows from the top; drawn as an
// image with a soft mask when some pixel is not opaque.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  folium_cos::bytes::Buffer rgba;
};

// In this order: drawn, typed, picture.
using Graphic = std::variant<Strokes, Outline, Image>;

}  // namespace folium_sign::graphic
