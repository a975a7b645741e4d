/*
 * Pins down matrix arithmetic: reading six numbers, composing, inverting and mapping boxes. A
 * point maps to (a*x + c*y + e, b*x + d*y + f), and the expected values follow from that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "folium/content/matrix.hpp"

namespace {

using namespace folium_content;
using folium_cos::object::Object;

TEST(ContentMatrix, FromOperands) {
  const std::vector<Object> six = {Object(1), Object(0.5), Object(0),
                                   Object(2), Object(10),  Object(-3)};
  EXPECT_EQ(Matrix::from_operands(six), (Matrix{1, 0.5, 0, 2, 10, -3}));
  EXPECT_FALSE(Matrix::from_operands(std::span(six).first(5)));
  std::vector<Object> seven = six;
  seven.push_back(Object(1));
  EXPECT_FALSE(Matrix::from_operands(seven));
  std::vector<Object> named = six;
  named[2] = Object::name("x");
  EXPECT_FALSE(Matrix::from_operands(named));
}

TEST(ContentMatrix, ThenAppliesLeftFirst) {
  const Matrix scale{2, 0, 0, 3, 0, 0};
  const Matrix shift{1, 0, 0, 1, 10, 20};
  // Scale first, then shift: (1, 1) -> (2, 3) -> (12, 23).
  EXPECT_EQ(scale.then(shift).bbox({1, 1, 1, 1}), (Rect{12, 23, 12, 23}));
  // Shift first, then scale: (1, 1) -> (11, 21) -> (22, 63).
  EXPECT_EQ(shift.then(scale).bbox({1, 1, 1, 1}), (Rect{22, 63, 22, 63}));
  // For example, e is 5*7 + 6*9 + 11 = 100.
  const Matrix m{1, 2, 3, 4, 5, 6}, n{7, 8, 9, 10, 11, 12};
  EXPECT_EQ(m.then(n), (Matrix{25, 28, 57, 64, 100, 112}));
}

TEST(ContentMatrix, Invert) {
  const Matrix m{2, 1, -1, 3, 5, 7};
  // The determinant is 2*3 - 1*(-1) = 7, so the inverse holds rounded sevenths and needs a
  // tolerance.
  const auto inv = m.invert();
  ASSERT_TRUE(inv);
  const Matrix id = m.then(*inv);
  const double got[] = {id.a, id.b, id.c, id.d, id.e, id.f};
  const double want[] = {1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
  // A determinant of 1e-13 is refused, while about 1e-12 in the last check is accepted.
  EXPECT_FALSE((Matrix{1e-13, 0, 0, 1, 0, 0}.invert()));
  EXPECT_FALSE((Matrix{0, 0, 0, 0, 0, 0}.invert()));
  EXPECT_FALSE((Matrix{std::nan(""), 0, 0, 1, 0, 0}.invert()));
  // 1e200 * 1e200 overflows to infinity, though each entry is finite.
  EXPECT_FALSE((Matrix{1e200, 0, 0, 1e200, 0, 0}.invert()));
  EXPECT_TRUE((Matrix{1e-6, 0, 0, 1e-6, 0, 0}.invert()));
}

TEST(ContentMatrix, Bbox) {
  const Matrix rot90{0, 1, -1, 0, 0, 0};
  // (x, y) goes to (-y, x), so corner (2, 1) lands on (-1, 2).
  EXPECT_EQ(rot90.bbox({0, 0, 2, 1}), (Rect{-1, 0, 0, 2}));
  EXPECT_EQ((Matrix{}).bbox({1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
  // NaN corners are left out; all NaN gives the inverted box.
  const double nan = std::nan("");
  // A NaN x spoils y as well, since 0 * NaN is NaN; just the two corners at x = 3 count.
  EXPECT_EQ((Matrix{}).bbox({nan, 2, 3, 4}), (Rect{3, 2, 3, 4}));
  const double big = std::numeric_limits<double>::max();
  EXPECT_EQ((Matrix{}).bbox({nan, nan, nan, nan}), (Rect{big, big, -big, -big}));
}

}  // namespace
