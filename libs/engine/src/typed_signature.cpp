// Typed signatures: the script outline's box normalised into the unit square of the mark's
// rectangle, turned with the page so that the name reads upright.

#include "folium/engine/typed_signature.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "folium/fonts/script.hpp"

namespace folium_engine {
namespace {

struct Box {
  double min_x = 0, min_y = 0, width = 0, height = 0;
};

// The outline's box: the pen's start and advance and the face's descent and ascent count
// with every point, so that a dot keeps its place in the line's height.
Box box_of(const folium_fonts::script::ScriptOutline& outline) {
  // The four bounds are read as least x, least y, greatest x and greatest y. The 0.1 floor keeps
  // later divisions by the height finite when the outline is flat. The width gets no floor here,
  // so each caller has to guard against zero itself.
  const auto b = outline.bounds();
  return Box{b[0], b[1], b[2] - b[0], std::max(b[3] - b[1], 0.1)};
}

}  // namespace

std::optional<folium_annot::NewAnnotation> typed_signature_shape(double x, double y,
                                                                 std::string_view text,
                                                                 double height, int rotation) {
  const auto outline = folium_fonts::script::script_outline(text);
  if (outline.polylines.empty() || !(outline.advance > 0)) return std::nullopt;
  const Box box = box_of(outline);
  const double h = height;
  // Written as !(h > 0) rather than h <= 0 so that NaN is refused as well.
  if (!(h > 0) || !std::isfinite(h) || !(box.width > 0) || !std::isfinite(x) ||
      !std::isfinite(y))
    return std::nullopt;
  // The width follows from the height at the outline's own proportions: a box 300 wide and 60
  // high, asked for at height 20, comes out 100 wide. The result is checked again because finite
  // inputs can still overflow here.
  const double w = h / box.height * box.width;
  if (!std::isfinite(w)) return std::nullopt;

  folium_annot::Rect rect;
  // The point (x, y) is the middle of the edge where the name begins, and w runs in the reading
  // direction. At (50, 50) with h 20 and w 100, the default gives {50, 40, 150, 60} and 90 gives
  // {40, 50, 60, 150}. A rotation not listed is treated as upright.
  switch (rotation) {
    case 90:
      rect = {x - h / 2, y, x + h / 2, y + w};
      break;
    case 180:
      rect = {x - w, y - h / 2, x, y + h / 2};
      break;
    case 270:
      rect = {x - h / 2, y - w, x + h / 2, y};
      break;
    default:
      rect = {x, y - h / 2, x + w, y + h / 2};
      break;
  }
  folium_annot::shapes::TypedSignature shape;
  shape.rect = rect;
  shape.outline.reserve(outline.polylines.size());
  for (const auto& line : outline.polylines) {
    std::vector<folium_annot::Point> stroke;
    stroke.reserve(line.size());
    for (const auto& [px, py] : line) {
      const double nx = (px - box.min_x) / box.width, ny = (py - box.min_y) / box.height;
      // These turns must match the rectangles chosen above. The name's start (0, 0.5) becomes
      // (0.5, 0) at 90, the middle of the lower edge, which is where that rectangle has its
      // anchor.
      switch (rotation) {
        case 90:
          stroke.push_back({1 - ny, nx});
          break;
        case 180:
          stroke.push_back({1 - nx, 1 - ny});
          break;
        case 270:
          stroke.push_back({ny, 1 - nx});
          break;
        default:
          stroke.push_back({nx, ny});
          break;
      }
    }
    shape.outline.push_back(std::move(stroke));
  }
  folium_annot::NewAnnotation request;
  request.shape = std::move(shape);
  return request;
}

double typed_signature_height(std::string_view text, bool initials) {
  const Box box = box_of(folium_fonts::script::script_outline(text));
  const double bound = initials ? 24 : 32;
  // The height at which the name is 150 wide, capped by the bound: a box of 600 by 60 gives 15,
  // while one of 100 by 60 would give 90 and is held to 32, or 24 for initials.
  return std::min(bound, std::max(box.height, 0.1) * 150 / std::max(box.width, 0.01));
}

std::optional<folium_sign::graphic::Graphic> typed_signature_graphic(std::string_view text) {
  auto outline = folium_fonts::script::script_outline(text);
  // At least one stroke needs more than two points; an outline of bare two-point lines gives no
  // graphic.
  if (std::none_of(outline.polylines.begin(), outline.polylines.end(),
                   [](const auto& line) { return line.size() > 2; }))
    return std::nullopt;
  return folium_sign::graphic::Graphic(folium_sign::graphic::Outline{std::move(outline.polylines)});
}

}  // namespace folium_engine
