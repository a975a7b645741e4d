#pragma once
// Stand-ins for types the signing library will own, kept here until it has them: the
// graphic of a visible digital signature.

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/fonts/script.hpp"

namespace folium_engine::foreign {

struct DrawnGraphic {
  std::vector<std::vector<std::pair<double, double>>> strokes;
};
// A typed name as the handwriting face's outline, unfitted.
struct TypedGraphic {
  folium_fonts::script::ScriptOutline outline;
};
struct ImageGraphic {
  folium_cos::bytes::Buffer png;
};
// In the order the signing library numbers them.
using Graphic = std::variant<DrawnGraphic, TypedGraphic, ImageGraphic>;

}  // namespace folium_engine::foreign
