// Signature photos: the pixel filters against plain reference loops, frames and turns,
// what `detect` joins and leaves out, the ink sensitivity and the scanned picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "folium/engine/signature_scan.hpp"

namespace folium_engine::test::signature_photos {
namespace {

using namespace signature_scan;
using Kind = ScanError::Kind;
using Bytes = std::vector<std::uint8_t>;

// Paper shaded from 235 on the left to 250 on the right, as under a lamp.
Rgb paper(std::uint32_t w, std::uint32_t h) {
  Rgb p{w, h, Bytes(std::size_t{w} * h * 3)};
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const auto v = static_cast<std::uint8_t>(235 + 15 * x / std::max(w - 1, 1u));
      std::fill_n(&p.pixels[(std::size_t{y} * w + x) * 3], 3, v);
    }
  return p;
}

struct Colour {
  std::uint8_t r, g, b;
};
constexpr Colour BLUE{20, 40, 160};

void dot(Rgb& p, int x, int y, int radius, Colour c) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= static_cast<int>(p.width) || py >= static_cast<int>(p.height))
        continue;
      auto* o = &p.pixels[(static_cast<std::size_t>(py) * p.width + static_cast<std::size_t>(px)) * 3];
      o[0] = c.r;
      o[1] = c.g;
      o[2] = c.b;
    }
}

void line(Rgb& p, int x0, int y0, int x1, int y1, Colour c, int radius = 1) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= steps; ++i)
    dot(p, x0 + (x1 - x0) * i / std::max(steps, 1), y0 + (y1 - y0) * i / std::max(steps, 1),
        radius, c);
}

// A handwritten-looking zigzag filling x .. x + w, y .. y + h.
void word(Rgb& p, int x, int y, int w, int h, Colour c = BLUE) {
  for (int at = x; at + 12 <= x + w; at += 12) {
    line(p, at, y + h, at + 6, y, c);
    line(p, at + 6, y, at + 12, y + h, c);
  }
}

SignaturePhoto photo_of(Rgb rgb) { return *SignaturePhoto::from_rgb(std::move(rgb)); }

TEST(SignatureScanFilters, Luminance) {
  const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0};
  EXPECT_EQ(luminance(rgb), (Bytes{76, 150, 29, 255, 0}));
}

TEST(SignatureScanFilters, BoxBlurCutsTheWindowAtTheEnds) {
  std::vector<float> v = {0, 0, 9};
  box_blur(v, 3, 1, 1);
  EXPECT_EQ(v, (std::vector<float>{0, 3, 4.5f}));
  std::vector<float> grid = {0, 0, 0, 0, 9, 0, 0, 0, 0};
  box_blur(grid, 3, 3, 1);
  EXPECT_FLOAT_EQ(grid[4], 1);     // 9 over 9 samples
  EXPECT_FLOAT_EQ(grid[0], 2.25f); // 9 over the 4 samples of the corner's window
  std::vector<float> same = {1, 2, 3};
  box_blur(same, 3, 1, 0);
  box_blur(same, 2, 1, 1);  // size mismatch
  EXPECT_EQ(same, (std::vector<float>{1, 2, 3}));
}

TEST(SignatureScanFilters, ExtremaMatchAPlainLoop) {
  std::mt19937 random(7);
  for (const std::size_t n : {1u, 2u, 7u, 64u, 301u}) {
    Bytes src(n);
    for (auto& b : src) b = static_cast<std::uint8_t>(random());
    for (const std::size_t r : {0u, 1u, 2u, 5u, 31u, 1000u})
      for (const bool maximum : {false, true}) {
        Bytes dst(n), expected(n);
        for (std::size_t i = 0; i < n; ++i) {
          std::uint8_t e = src[i];
          for (std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(r);
               j <= static_cast<std::ptrdiff_t>(i + r); ++j) {
            const auto k = static_cast<std::size_t>(
                std::clamp<std::ptrdiff_t>(j, 0, static_cast<std::ptrdiff_t>(n) - 1));
            e = maximum ? std::max(e, src[k]) : std::min(e, src[k]);
          }
          expected[i] = e;
        }
        sliding_extremum(src, dst, r, maximum);
        EXPECT_EQ(dst, expected) << "n " << n << " r " << r << " max " << maximum;
      }
  }
  // The square is the extremum over its (2r + 1)² window with edges repeated.
  const std::size_t w = 23, h = 17;
  Bytes grid(w * h);
  for (auto& b : grid) b = static_cast<std::uint8_t>(random());
  for (const std::size_t r : {1u, 3u, 40u}) {
    Bytes filtered = grid;
    square_filter(filtered, w, h, r, false);
    for (std::size_t y = 0; y < h; ++y)
      for (std::size_t x = 0; x < w; ++x) {
        std::uint8_t e = 255;
        for (std::size_t yy = y > r ? y - r : 0; yy <= std::min(y + r, h - 1); ++yy)
          for (std::size_t xx = x > r ? x - r : 0; xx <= std::min(x + r, w - 1); ++xx)
            e = std::min(e, grid[yy * w + xx]);
        ASSERT_EQ(filtered[y * w + x], e) << x << "," << y << " r " << r;
      }
  }
}

TEST(SignatureScanFilters, ComponentsAreEightConnected) {
  // Diagonal neighbours join; labels follow raster order.
  const Bytes mask = {1, 0, 0, 1,  //
                      0, 1, 0, 0,  //
                      0, 0, 0, 1};
  const auto [labels, count] = label_components(mask, 4, 3);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(labels, (std::vector<std::uint32_t>{1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 3}));
  // A whole large mask of ink is one region, without deep recursion.
  const std::size_t side = 4096;
  Bytes all(side * side, 1);
  const auto [big, one] = label_components(all, side, side);
  EXPECT_EQ(one, 1u);
  EXPECT_EQ(big.back(), 1u);
  square_filter(all, side, side, 50, true);
  EXPECT_EQ(all[side * side / 2], 1);
}

TEST(SignatureScanFilters, FilterSizes) {
  // A 3000 × 4000 photo is detected on a 768 × 1024 copy.
  EXPECT_EQ(background_radius(768, 1024), 12u);
  EXPECT_EQ(join_radius(768, 1024), 31u);
  EXPECT_EQ(speck_minimum(768, 1024), 16u);
  // A 1500 × 600 frame of it scanned at 2400 keeps its size.
  EXPECT_EQ(scan_radius(1500, 1500, 3000, 4000), 48u);
  EXPECT_EQ(speck_minimum(1500, 600), 18u);
  EXPECT_EQ(background_radius(100, 100), 4u);
  EXPECT_EQ(join_radius(10, 10), 2u);
  EXPECT_EQ(speck_minimum(10, 10), 6u);
}

TEST(SignatureScanFilters, SpecksBelowTheMinimumAreDropped) {
  // A one-pixel-thick black run on white: its own pixels are its only strong ones at
  // sensitivity 0, so five of them are a speck and six are kept.
  for (const int run : {5, 6}) {
    Bytes grey(50 * 50, 255);
    for (int x = 20; x < 20 + run; ++x) grey[25 * 50 + static_cast<std::size_t>(x)] = 0;
    const InkMap dropped = extract_ink(grey, 50, 50, InkOptions{std::nullopt, true, 0});
    EXPECT_EQ(dropped.bounds.has_value(), run == 6) << run;
    const InkMap kept = extract_ink(grey, 50, 50, InkOptions{std::nullopt, false, 0});
    ASSERT_TRUE(kept.bounds);
    EXPECT_EQ(kept.bounds->x, 20u);
    EXPECT_EQ(kept.alpha[25 * 50 + 21], 255);
  }
  const InkMap mismatch = extract_ink(Bytes(10, 0), 4, 4, InkOptions{});
  EXPECT_FALSE(mismatch.bounds);
  EXPECT_EQ(mismatch.alpha, Bytes(10, 0));
}

TEST(SignatureScanFrames, ClampedAndDefault) {
  struct Case {
    PhotoRect in, out;
  };
  const std::vector<Case> cases = {
      {{5, 5, 0, 0}, {5, 5, 1, 1}},          // width 0 is 1
      {{8, 0, 5, 3}, {5, 0, 5, 3}},          // moved left, not cut
      {{3, 3, 20, 20}, {0, 0, 10, 10}},      // shrunk to the photo
      {{4000000000u, 9, 2, 2}, {8, 8, 2, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.in.clamped(10, 10), c.out);
  // A blank photo: nothing detected, the middle band.
  SignaturePhoto blank = photo_of(paper(700, 400));
  EXPECT_FALSE(blank.detect());
  EXPECT_EQ(blank.auto_frame(), (PhotoRect{100, 140, 500, 120}));
  EXPECT_EQ(blank.width(), 700u);
  auto none = blank.scan(PhotoRect{0, 0, 700, 400}, 50, 2400);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind(), Kind::NoSignature);
  EXPECT_EQ(none.error().message(),
            "No signature was found in the frame. Move the frame over the signature or raise the "
            "ink sensitivity.");
}

TEST(SignatureScanFrames, TurningBackAndForth) {
  Rgb rgb = paper(30, 20);
  dot(rgb, 3, 4, 0, BLUE);
  SignaturePhoto photo = photo_of(rgb);
  const Bytes before(photo.pixels().begin(), photo.pixels().end());
  const PhotoRect frame{2, 3, 10, 5};
  const PhotoRect ccw = photo.turn(true, frame);
  EXPECT_EQ(photo.width(), 20u);
  EXPECT_EQ(photo.height(), 30u);
  EXPECT_EQ(ccw, (PhotoRect{3, 18, 5, 10}));
  // (3, 4) moved to (4, 30 − 1 − 3).
  EXPECT_EQ(photo.pixels()[(26 * 20 + 4) * 3 + 2], BLUE.b);
  const PhotoRect back = photo.turn(false, ccw);
  EXPECT_EQ(back, frame);
  EXPECT_EQ(photo.width(), 30u);
  EXPECT_EQ(Bytes(photo.pixels().begin(), photo.pixels().end()), before);
  // A frame past the photo saturates instead of wrapping.
  EXPECT_EQ(photo.turn(true, PhotoRect{4294967290u, 0, 100, 5}).y, 0u);
}

TEST(SignatureScanDetect, JoinsOneSignatureAndLeavesTheRest) {
  Rgb rgb = paper(600, 400);
  word(rgb, 100, 180, 132, 40);     // the main word
  word(rgb, 300, 185, 96, 35);      // a second word on the same line
  word(rgb, 120, 60, 96, 20);       // a stroke well above: not the signature's line
  dot(rgb, 545, 200, 1, BLUE);      // a dot far right with few pixels
  line(rgb, 560, 300, 599, 300, BLUE);  // a stroke off the photo's edge
  const auto frame = photo_of(rgb).detect();
  ASSERT_TRUE(frame);
  EXPECT_LE(frame->x, 100u);
  EXPECT_GE(frame->x + frame->width, 396u);
  EXPECT_LT(frame->x + frame->width, 500u);
  EXPECT_GT(frame->y, 100u);
  EXPECT_LE(frame->y, 180u);
  EXPECT_GE(frame->y + frame->height, 220u);
  EXPECT_LT(frame->y + frame->height, 280u);

  // Only ink running off the edge: nothing.
  Rgb edge = paper(600, 400);
  word(edge, 520, 0, 80, 30);
  EXPECT_FALSE(photo_of(edge).detect());
}

TEST(SignatureScanDetect, ATallSignatureIsTurned) {
  Rgb tall = paper(500, 700);
  for (int y = 100; y + 12 <= 600; y += 12) {
    line(tall, 230, y, 260, y + 6, BLUE);
    line(tall, 260, y + 6, 230, y + 12, BLUE);
  }
  SignaturePhoto turned = photo_of(tall);
  const auto found = turned.detect();
  ASSERT_TRUE(found);
  ASSERT_LT(std::uint64_t{found->width} * 2, found->height);
  SignaturePhoto reference = turned;
  const PhotoRect expected = reference.turn(true, *found);
  EXPECT_EQ(turned.auto_frame(), expected);
  EXPECT_EQ(turned.width(), 700u);
  EXPECT_EQ(turned.height(), 500u);

  // A straight 3-pixel stroke on flat paper: its strong pixels reach one pixel around it,
  // and the frame adds the join radius (21 here) on every side, so a 50-pixel stroke is
  // framed exactly twice as tall as wide and kept, and one pixel more is turned.
  for (const int length : {50, 51}) {
    Rgb flat{500, 700, Bytes(500 * 700 * 3, 240)};
    for (int y = 300; y < 300 + length; ++y)
      for (int x = 250; x < 253; ++x) dot(flat, x, y, 0, BLUE);
    SignaturePhoto photo = photo_of(flat);
    const auto framed = photo.detect();
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->width, 47u);
    EXPECT_EQ(framed->height, static_cast<std::uint32_t>(length) + 44);
    photo.auto_frame();
    EXPECT_EQ(photo.width(), length == 50 ? 500u : 700u) << length;
  }

  Rgb wide = paper(600, 400);
  word(wide, 100, 150, 200, 40);
  SignaturePhoto kept = photo_of(wide);
  const auto frame = kept.detect();
  ASSERT_TRUE(frame);
  EXPECT_EQ(kept.auto_frame(), *frame);
  EXPECT_EQ(kept.width(), 600u);
}

TEST(SignatureScanScan, SensitivityFindsPencil) {
  Rgb rgb = paper(400, 200);
  word(rgb, 60, 80, 200, 40, Colour{200, 200, 200});
  const SignaturePhoto photo = photo_of(rgb);
  const PhotoRect all{0, 0, 400, 200};
  EXPECT_EQ(photo.scan(all, 0, 2400).error().kind(), Kind::NoSignature);
  auto found = photo.scan(all, 100, 2400);
  ASSERT_TRUE(found) << found.error().message();
  auto beyond = photo.scan(all, 255, 2400);
  ASSERT_TRUE(beyond);
  EXPECT_EQ(Bytes(beyond->png->begin(), beyond->png->end()),
            Bytes(found->png->begin(), found->png->end()));
}

TEST(SignatureScanScan, OutputSizeAndColour) {
  Rgb rgb = paper(4200, 300);
  word(rgb, 20, 100, 4150, 60, Colour{200, 0, 0});
  word(rgb, 30, 190, 4100, 60, Colour{0, 0, 200});
  const SignaturePhoto photo = photo_of(rgb);
  const PhotoRect all{0, 0, 4200, 300};
  const auto largest = photo.scan(all, 50, 10000);
  const auto at_4096 = photo.scan(all, 50, 4096);
  ASSERT_TRUE(largest) << largest.error().message();
  ASSERT_TRUE(at_4096);
  EXPECT_EQ(largest->width, at_4096->width);
  EXPECT_LE(largest->width, 4096u);
  EXPECT_GT(largest->width, 4000u);
  Rgb block = paper(400, 200);
  for (int y = 60; y < 140; ++y) line(block, 80, y, 320, y, Colour{30, 30, 90}, 0);
  const SignaturePhoto compact = photo_of(block);
  const auto smallest = compact.scan(PhotoRect{0, 0, 400, 200}, 50, 10);
  const auto at_16 = compact.scan(PhotoRect{0, 0, 400, 200}, 50, 16);
  ASSERT_TRUE(smallest) << smallest.error().message();
  ASSERT_TRUE(at_16);
  EXPECT_EQ(smallest->width, at_16->width);
  EXPECT_EQ(Bytes(smallest->png->begin(), smallest->png->end()),
            Bytes(at_16->png->begin(), at_16->png->end()));
  EXPECT_LE(smallest->width, 16u);

  // One flat colour between the red and the blue, on full transparency.
  const auto& px = *largest->rgba;
  const std::uint8_t r = px[0], g = px[1], b = px[2];
  EXPECT_GT(r, 50);
  EXPECT_GT(b, 50);
  EXPECT_LT(g, std::min(r, b));
  std::size_t clear = 0, opaque = 0;
  for (std::size_t i = 0; i < px.size(); i += 4) {
    ASSERT_TRUE(px[i] == r && px[i + 1] == g && px[i + 2] == b) << i;
    clear += px[i + 3] == 0;
    opaque += px[i + 3] == 255;
  }
  EXPECT_GT(clear, 0u);
  EXPECT_GT(opaque, 0u);
}

TEST(SignatureScanScan, PhotoBytesAndThumbnail) {
  EXPECT_EQ(SignaturePhoto::from_bytes(Bytes{'G', 'I', 'F', '8', '9', 'a'}).error().message(),
            "Choose a PNG or JPEG photo.");
  EXPECT_EQ(SignaturePhoto::from_bytes(Bytes(4194305, 0)).error().kind(), Kind::TooLarge);
  // A cut stream is the picture's own decoding error.
  Rgb small = paper(40, 30);
  std::vector<std::uint8_t> rgba;
  for (std::size_t i = 0; i < small.pixels.size(); i += 3) {
    rgba.insert(rgba.end(), small.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                small.pixels.begin() + static_cast<std::ptrdiff_t>(i + 3));
    rgba.push_back(10);  // alpha is dropped
  }
  const auto png = *signature_image::encode_rgba_png(rgba, 40, 30);
  auto photo = SignaturePhoto::from_bytes(png);
  ASSERT_TRUE(photo);
  EXPECT_EQ(Bytes(photo->pixels().begin(), photo->pixels().end()), small.pixels);
  auto cut = SignaturePhoto::from_bytes(std::span(png).first(png.size() / 2));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().kind(), Kind::Image);
  EXPECT_TRUE(cut.error().message().starts_with("Couldn't decode the signature image: "));

  const Thumbnail t = photo->thumbnail(20);
  EXPECT_EQ(t.width, 20u);
  EXPECT_EQ(t.height, 15u);
  EXPECT_EQ(t.rgba[3], 255);
  const Thumbnail same = photo->thumbnail(1000);
  EXPECT_EQ(same.width, 40u);
  EXPECT_EQ(photo->thumbnail(0).width, 1u);
}

}  // namespace
}  // namespace folium_engine::test::signature_photos
