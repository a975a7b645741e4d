// Straightening a quadrilateral of a picture: the picture's own corners reproduce it in any
// order; the output keeps the longer sides and at most forty million pixels; corners that
// enclose nothing and pixels that are no picture are refused with their sentences; what
// lies outside the picture is white, and transparency is laid over white.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "folium/engine/camera.hpp"
#include "folium/testing/error_table.hpp"

namespace camera_warp_test {

namespace camera = folium_engine::camera;
using folium_geom::perspective::Point;
using folium_geom::perspective::Quad;

// Alpha stays at the 255 the vector is filled with, since the inner loop writes channels 0 to 2
// alone. With seed 3, pixel 0 is 3, 94, 185 and pixel 1 is 40, 131, 222, so a shifted pixel or a
// swapped channel shows up in a comparison.
std::vector<std::uint8_t> opaque(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  // Widening w first makes the product a size_t one; w * h in 32 bits could wrap for large sizes.
  std::vector<std::uint8_t> out(std::size_t{w} * h * 4, 255);
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i)
    for (std::size_t c = 0; c < 3; ++c) out[i * 4 + c] = static_cast<std::uint8_t>((i * 37 + c * 91 + seed) % 256);
  return out;
}

TEST(CameraWarp, ThePicturesOwnCornersInAnyOrderReproduceIt) {
  // Seven by five, not square, so an output with its axes exchanged fails on width and height.
  const auto rgba = opaque(7, 5, 3);
  std::vector<std::uint8_t> rgb;
  // The expected output has no alpha: three of every four bytes are copied.
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i] + 3);
  std::array<Point, 4> corners{{{0, 0}, {7, 0}, {7, 5}, {0, 5}}};
  // next_permutation goes on to larger orders and stops at the last one, so the walk has to begin
  // at the smallest. It also needs the same ordering here and in the loop condition.
  std::sort(corners.begin(), corners.end(), [](Point a, Point b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
  int orders = 0;
  do {
    const auto out = camera::warp(rgba, 7, 5, corners);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->width, 7u);
    EXPECT_EQ(out->height, 5u);
    EXPECT_EQ(out->rgb, rgb);
    ++orders;
  } while (std::next_permutation(corners.begin(), corners.end(),
                                 [](Point a, Point b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); }));
  // Four distinct corners have 4! = 24 orders; a walk that began in the middle would give fewer.
  EXPECT_EQ(orders, 24);
}

TEST(CameraWarp, TheOutputSizeKeepsTheLongerSidesWithinFortyMillionPixels) {
  const auto rgba = opaque(4, 4, 1);
  // Sides are cut down to whole pixels. 10,000 × 8,000 is 80 million, so both sides shrink by
  // √(40/80): 7071.07 and 5656.85 become 7071 and 5656; 7071 × 5657 would already pass forty
  // million. The trapezoid's slanted sides are √(50² + 100²) = 111.8, giving 111. In the third
  // case the top is 30 and the bottom √(30² + 30²) = 42.4, the sides 50 and 20. Half a pixel still
  // gives 1.
  const struct {
    const char* name;
    Quad corners;
    std::uint32_t width, height;
  } cases[] = {
      {"10,000 × 8,000 reduced", {{{0, 0}, {10000, 0}, {10000, 8000}, {0, 8000}}}, 7071, 5656},
      {"trapezoid 300 over 400", {{{50, 0}, {350, 0}, {400, 100}, {0, 100}}}, 400, 111},
      {"the longer of each pair of sides", {{{0, 0}, {30, 0}, {30, 50}, {0, 20}}}, 42, 50},
      {"smaller than a pixel", {{{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}}}, 1, 1},
  };
  for (const auto& c : cases) {
    // The picture is 4 by 4 throughout: the size comes from the corners, however far outside the
    // picture they lie.
    const auto out = camera::warp(rgba, 4, 4, c.corners);
    ASSERT_TRUE(out) << c.name << ": " << out.error();
    EXPECT_EQ(out->width, c.width) << c.name;
    EXPECT_EQ(out->height, c.height) << c.name;
    EXPECT_EQ(out->rgb.size(), std::size_t{c.width} * c.height * 3) << c.name;
    // Multiplied as doubles, so that a size far too large cannot wrap round in 32 bits and pass.
    EXPECT_LE(double(out->width) * out->height, camera::MAX_PIXELS) << c.name;
  }
}

TEST(CameraWarp, RefusalsSayTheirSentence) {
  const auto rgba = opaque(4, 4, 1);
  const double inf = std::numeric_limits<double>::infinity();
  const Quad square{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}};
  const std::string not_convex = "the four corners must enclose an area (a convex quadrilateral)";
  const std::string not_picture = "the page could not be read as a picture";
  const struct {
    const char* name;
    // A view into rgba, which outlives the table; the case that is a byte short passes 63 of the
    // 64 bytes without copying them.
    std::span<const std::uint8_t> bytes;
    std::uint32_t width, height;
    Quad corners;
    // For a picture, the byte count has to be width × height × 4. A fifth row would need 80 bytes
    // where 64 are given, and the largest sizes multiply to more than 64 bits hold, so a wrapped
    // product must not count as a match.
    std::string message;
  } cases[] = {
      {"three corners on a line", rgba, 4, 4, {{{0, 0}, {2, 0}, {4, 0}, {0, 4}}}, not_convex},
      {"an infinite coordinate", rgba, 4, 4, {{{0, 0}, {inf, 0}, {4, 4}, {0, 4}}}, not_convex},
      {"one point four times", rgba, 4, 4, {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}}, not_convex},
      {"a byte short", std::span(rgba).first(rgba.size() - 1), 4, 4, square, not_picture},
      {"no width", rgba, 0, 4, square, not_picture},
      {"a row too many", rgba, 4, 5, square, not_picture},
      {"sizes whose product overflows", rgba, 4294967295u, 4294967295u, square, not_picture},
  };
  for (const auto& c : cases) {
    const auto out = camera::warp(c.bytes, c.width, c.height, c.corners);
    ASSERT_FALSE(out) << c.name;
    EXPECT_EQ(out.error().message(), c.message) << c.name;
  }
}

TEST(CameraWarp, OutsideThePictureIsWhiteAndTransparencyIsOverWhite) {
  // A black picture seen through corners twice its size: a white frame around it.
  std::vector<std::uint8_t> black(10 * 10 * 4, 0);
  // Without this the pixels would be fully transparent and come out white, like the frame they are
  // to be told from.
  for (std::size_t i = 3; i < black.size(); i += 4) black[i] = 255;
  // The corners run from -10 to 20 on both axes, so the output is 30 by 30 and the picture covers
  // columns and rows 10 to 19.
  const auto framed = camera::warp(black, 10, 10, {{{-10, -10}, {20, -10}, {20, 20}, {-10, 20}}});
  ASSERT_TRUE(framed);
  ASSERT_EQ(framed->width, 30u);
  // Reads the first channel of a pixel. The 30 is the row length, which the assertion above has to
  // confirm first.
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return framed->rgb[(std::size_t{y} * 30 + x) * 3]; };
  EXPECT_EQ(at(15, 15), 0);
  EXPECT_EQ(at(2, 2), 255);
  EXPECT_EQ(at(28, 15), 255);
  EXPECT_EQ(at(15, 28), 255);
  // Premultiplied half-transparent black, and nothing at all.
  const struct {
    std::array<std::uint8_t, 4> pixel;
    // The result is colour + 255 - alpha: 0 + 127 = 127, and 60 + 135 = 195. The last case tells
    // premultiplied input from straight, which would give about 163.
    std::uint8_t out;
  } cases[] = {{{0, 0, 0, 128}, 127}, {{0, 0, 0, 0}, 255}, {{100, 100, 100, 255}, 100}, {{60, 60, 60, 120}, 195}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> plane;
    for (int i = 0; i < 4; ++i) plane.insert(plane.end(), c.pixel.begin(), c.pixel.end());
    const auto out = camera::warp(plane, 2, 2, {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}});
    ASSERT_TRUE(out);
    for (const std::uint8_t v : out->rgb) EXPECT_EQ(v, c.out) << int(c.pixel[3]);
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
// There is no default label, so with -Wswitch raised to an error a new kind stops the build until
// it gets a sample here.
std::optional<camera::CameraError> camera_sample(camera::CameraErrorKind kind) {
  using E = camera::CameraError;
  switch (kind) {
    case E::Kind::NoPage: return E::no_page(0);
    case E::Kind::Render: return E::render(2, "the document could not be parsed");
    case E::Kind::Encode: return E::encode(folium_create::CreateError::of(folium_create::CreateErrorKind::JpegSize));
    case E::Kind::NotPicture:
    case E::Kind::NotConvex:
    case E::Kind::OutOfRange:
    case E::Kind::InLine:
    case E::Kind::NotCleaned: return E::of(kind);
  }
  // Reached just for a value that is none of the enumerators.
  return std::nullopt;
}
#pragma GCC diagnostic pop

TEST(CameraErrorTable, EveryKindHasATemplateItsValuesFill) {
  folium_testing::expect_error_table<camera::CameraError>(camera_sample);
  // Pages are passed counting from 0 and shown counting from 1.
  EXPECT_EQ(camera::CameraError::no_page(0).message(), "there is no page 1");
  // A reason that itself looks like a placeholder has to come through unchanged, not be filled in
  // a second time.
  EXPECT_EQ(camera::CameraError::render(2, "{page} %s").message(), "page 3 could not be rendered: {page} %s");
  EXPECT_EQ(camera::CameraError::encode("libpng: out of memory").message(),
            "the straightened page could not be encoded: libpng: out of memory");
}

}  // namespace camera_warp_test
