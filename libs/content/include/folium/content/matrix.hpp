#pragma once
// The affine matrix of content space, in PDF's row-vector convention.

#include <optional>
#include <span>

#include "folium/cos/object.hpp"

namespace folium_content {

// An axis-aligned rectangle x0 y0 x1 y1.
struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// a b c d e f: x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  // Six Integer or Real operands in the order a b c d e f, else nothing.
  static std::optional<Matrix> from_operands(std::span<const folium_cos::object::Object> ops);
  // This matrix applied first, then `other` (the product this × other). Inline: the walk
  // takes a product for every glyph it places.
  Matrix then(const Matrix& o) const {
    return Matrix{a * o.a + b * o.c, a * o.b + b * o.d,       c * o.a + d * o.c,
                  c * o.b + d * o.d, e * o.a + f * o.c + o.e, e * o.b + f * o.d + o.f};
  }
  // The inverse; nothing when the determinant is not finite or below 1e-12 in magnitude.
  std::optional<Matrix> invert() const;
  // The bounds of the rectangle's four transformed corners. NaN coordinates are left out;
  // when all are NaN the result is the inverted box (max double, max double, -max, -max).
  Rect bbox(const Rect& r) const;

  friend bool operator==(const Matrix&, const Matrix&) = default;
};

}  // namespace folium_content
