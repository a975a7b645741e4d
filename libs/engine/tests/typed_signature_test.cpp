// Typed signatures: the outline's box (pen start, advance, descent and ascent included),
// the refusals, the rectangle and strokes for each page rotation, the fitted height and
// the typed graphic.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "folium/engine/typed_signature.hpp"
#include "folium/fonts/script.hpp"

namespace folium_engine::test::typed_signatures {
namespace {

using folium_annot::shapes::TypedSignature;

// A wrong shape is reported with EXPECT, since ASSERT can't be used in a function that returns a
// value; the empty static then gives the caller a valid reference to go on with. Otherwise the
// reference points into the annotation, which has to outlive it.
const TypedSignature& shape_of(const folium_annot::NewAnnotation& a) {
  const auto* t = a.shape.get<TypedSignature>();
  EXPECT_NE(t, nullptr);
  static const TypedSignature none;
  return t ? *t : none;
}

// Left, bottom, right and top over the points of all strokes, in fractions of the rectangle. The
// start values are inverted so that the first point replaces them; an outline without points
// returns them unchanged.
std::array<double, 4> unit_box(const TypedSignature& t) {
  std::array<double, 4> b{1e9, 1e9, -1e9, -1e9};
  for (const auto& line : t.outline)
    for (const auto& p : line) {
      b[0] = std::min(b[0], p[0]);
      b[1] = std::min(b[1], p[1]);
      b[2] = std::max(b[2], p[0]);
      b[3] = std::max(b[3], p[1]);
    }
  return b;
}

TEST(TypedSignature, NothingToDraw) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(typed_signature_shape(10, 10, "", 20, 0));
  EXPECT_FALSE(typed_signature_shape(10, 10, "   ", 20, 0));
  // NaN compares false with everything, so a plain "h <= 0" test would let it through; infinity is
  // positive and needs its own refusal too.
  for (const double h : {0.0, -1.0, inf, nan}) EXPECT_FALSE(typed_signature_shape(10, 10, "Ann", h, 0));
  EXPECT_FALSE(typed_signature_shape(inf, 10, "Ann", 20, 0));
  EXPECT_FALSE(typed_signature_shape(10, nan, "Ann", 20, 0));
  EXPECT_FALSE(typed_signature_graphic(""));
  EXPECT_FALSE(typed_signature_graphic("  "));
}

TEST(TypedSignature, BoxHoldsPenDescentAndAscent) {
  // A dot keeps its place between descent and ascent instead of filling the mark.
  const auto dot = typed_signature_shape(100, 200, ".", 30, 0);
  ASSERT_TRUE(dot);
  const auto& d = shape_of(*dot);
  const auto ub = unit_box(d);
  // A box drawn tightly round the dot's ink would give 0 and 1 here.
  EXPECT_GT(ub[1], 0.1);
  EXPECT_LT(ub[3], 0.5);
  const auto outline = folium_fonts::script::script_outline(".");
  const double height = outline.ascent - outline.descent;
  // The height asked for spans descent to ascent, so 30 / height is the scale, and the advance at
  // that scale is the width.
  EXPECT_NEAR(d.rect[2] - d.rect[0], 30 / height * outline.advance, 1e-9);
  EXPECT_NEAR(d.rect[3] - d.rect[1], 30, 1e-9);

  // "j" reaches left of the pen: the box widens to the left and the strokes start at 0.
  const auto j = folium_fonts::script::script_outline("j");
  const auto jb = j.bounds();
  ASSERT_LT(jb[0], 0);
  const auto placed = typed_signature_shape(0, 0, "j", 10, 0);
  ASSERT_TRUE(placed);
  const auto& t = shape_of(*placed);
  EXPECT_NEAR(t.rect[2] - t.rect[0], 10 / (jb[3] - jb[1]) * (jb[2] - jb[0]), 1e-9);
  // At the same scale the advance alone is narrower: the part left of the pen has to be counted in
  // the width.
  EXPECT_GT(t.rect[2] - t.rect[0], 10 / (jb[3] - jb[1]) * j.advance);
  EXPECT_NEAR(unit_box(t)[0], 0, 1e-12);
  EXPECT_LE(unit_box(t)[2], 1 + 1e-12);
}

TEST(TypedSignature, RotationTurnsRectangleAndStrokes) {
  const double x = 100, y = 200, h = 20;
  const auto upright = typed_signature_shape(x, y, "Ann", h, 0);
  ASSERT_TRUE(upright);
  const auto& u = shape_of(*upright);
  const double w = u.rect[2] - u.rect[0];
  // The point given is the middle of the left edge, not a corner: with x = 100, y = 200 and h = 20
  // the box runs from 190 to 210 upwards and starts at 100.
  EXPECT_EQ(u.rect, (folium_annot::Rect{x, y - h / 2, x + w, y + h / 2}));
  struct Case {
    int rotation;
    folium_annot::Rect rect;
    folium_annot::Point (*turn)(folium_annot::Point);
  };
  // The given point stays put while the box turns about it. At 90 the start of the line, (0, 0.5)
  // in the upright box, becomes (0.5, 0), the middle of the bottom edge, and width and height
  // swap: {90, 200, 110, 200 + w}. An angle that is no quarter turn, such as 45, gives the upright
  // result.
  const std::vector<Case> cases = {
      {90, {x - h / 2, y, x + h / 2, y + w}, [](folium_annot::Point p) { return folium_annot::Point{1 - p[1], p[0]}; }},
      {180, {x - w, y - h / 2, x, y + h / 2}, [](folium_annot::Point p) { return folium_annot::Point{1 - p[0], 1 - p[1]}; }},
      {270, {x - h / 2, y - w, x + h / 2, y}, [](folium_annot::Point p) { return folium_annot::Point{p[1], 1 - p[0]}; }},
      {45, u.rect, [](folium_annot::Point p) { return p; }},
  };
  for (const auto& c : cases) {
    const auto turned = typed_signature_shape(x, y, "Ann", h, c.rotation);
    ASSERT_TRUE(turned);
    const auto& t = shape_of(*turned);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(t.rect[i], c.rect[i], 1e-9) << c.rotation;
    // The sizes are asserted before the points are indexed, so a mismatch ends the test instead of
    // reading past the end.
    ASSERT_EQ(t.outline.size(), u.outline.size());
    for (std::size_t l = 0; l < u.outline.size(); ++l) {
      ASSERT_EQ(t.outline[l].size(), u.outline[l].size());
      for (std::size_t k = 0; k < u.outline[l].size(); ++k) {
        const auto expected = c.turn(u.outline[l][k]);
        EXPECT_NEAR(t.outline[l][k][0], expected[0], 1e-12);
        EXPECT_NEAR(t.outline[l][k][1], expected[1], 1e-12);
      }
    }
  }
}

TEST(TypedSignature, FittedHeightAndGraphic) {
  // A long name is bound by the 150-point width, a short one by the height.
  const auto box = folium_fonts::script::script_outline("Annabelle Smithson-Whitaker").bounds();
  EXPECT_NEAR(typed_signature_height("Annabelle Smithson-Whitaker", false),
              (box[3] - box[1]) * 150 / (box[2] - box[0]), 1e-9);
  EXPECT_DOUBLE_EQ(typed_signature_height("Ann", false), 32);
  EXPECT_DOUBLE_EQ(typed_signature_height("Ann", true), 24);
  // Placed at x = 0 with the fitted height, the right edge is the width itself, which has to come
  // back as 150.
  const auto shaped = typed_signature_shape(0, 0, "Annabelle Smithson-Whitaker",
                                            typed_signature_height("Annabelle Smithson-Whitaker", false), 0);
  ASSERT_TRUE(shaped);
  EXPECT_NEAR(shape_of(*shaped).rect[2], 150, 1e-9);

  const auto graphic = typed_signature_graphic("Ann");
  ASSERT_TRUE(graphic);
  const auto* typed = std::get_if<folium_sign::graphic::Outline>(&*graphic);
  ASSERT_NE(typed, nullptr);
  // The lookup by type would still succeed if the variant's alternatives were reordered; the index
  // pins the position as well.
  EXPECT_EQ(graphic->index(), 1u);
  const auto outline = folium_fonts::script::script_outline("Ann");
  EXPECT_EQ(typed->outlines, outline.polylines);  // as it is, not fitted
}

}  // namespace
}  // namespace folium_engine::test::typed_signatures
