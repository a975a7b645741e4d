// Cleaning a straightened page: each level and strength as the user sees it: Original
// untouched, paper made white, greys and black and white by luminance, specks removed only
// from strength 60, and buffers that are not their size refused at every level.

#include <gtest/gtest.h>

#include <string>

#include "folium/engine/camera.hpp"

namespace camera_clean_test {

namespace clean = folium_engine::camera_clean;
using clean::ScanLevel;

// Pixels are three bytes each, row after row without padding. Widening `w` first keeps the product
// from wrapping at 32 bits.
std::vector<std::uint8_t> filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 3> rgb) {
  std::vector<std::uint8_t> out;
  out.reserve(std::size_t{w} * h * 3);
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) out.insert(out.end(), rgb.begin(), rgb.end());
  return out;
}

void paint(std::vector<std::uint8_t>& rgb, std::uint32_t w, std::uint32_t x, std::uint32_t y,
           std::uint8_t v) {
  // The pixel starts at byte (y * w + x) * 3: for x = 10, y = 10 in a page 20 wide that is 210 * 3
  // = 630. Nothing checks the range, so the caller must keep x and y inside the picture.
  std::fill_n(rgb.begin() + static_cast<std::ptrdiff_t>((std::size_t{y} * w + x) * 3), 3, v);
}

// A page lit unevenly: a horizontal ramp of paper with some dark writing.
std::vector<std::uint8_t> uneven(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      // Integer arithmetic from left to right: at width 64 the paper runs from 150 in column 0 to
      // 150 + 5670 / 64 = 238 in column 63.
      const auto paper = static_cast<std::uint8_t>(150 + 90 * x / w);
      const bool ink = (y % 12 < 3) && (x % 7 < 5);
      // Ink is a quarter of the paper around it, 37 at the dark end and 59 at the bright end, so
      // it follows the uneven light as real writing would.
      const std::uint8_t v = ink ? static_cast<std::uint8_t>(paper / 4) : paper;
      // Green and blue are scaled down for a warm tint: paper of 150 becomes 150, 135, 120.
      out.insert(out.end(), {v, static_cast<std::uint8_t>(v * 9 / 10), static_cast<std::uint8_t>(v * 8 / 10)});
    }
  return out;
}

TEST(CameraClean, OriginalAndStrengthZeroLeaveThePicture) {
  const auto page = uneven(64, 48);
  // The values 4 and 255 are expected to act like Original: the same bytes back, still in colour,
  // at every strength tried.
  for (const auto level : {ScanLevel::Original, static_cast<ScanLevel>(4), static_cast<ScanLevel>(255)})
    for (const std::uint8_t strength : {0, 50, 100, 255}) {
      const auto out = clean::apply(page, 64, 48, level, strength);
      ASSERT_TRUE(out);
      EXPECT_FALSE(out->grey);
      EXPECT_EQ(out->bytes, page) << int(level) << " at " << int(strength);
    }
  const auto colour = clean::apply(page, 64, 48, ScanLevel::Colour, 0);
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->bytes, page);
  // The same level at strength 50 must change the page, which shows that strength 0 is what kept
  // it untouched above.
  EXPECT_NE(clean::apply(page, 64, 48, ScanLevel::Colour, 50)->bytes, page);
}

TEST(CameraClean, BlackAndWhiteCleansAtFiftyWhateverTheStrength) {
  const auto page = uneven(64, 48);
  // The expected picture is built step by step from a cleaning at 50, while apply() below is given
  // strength 0. The two agree only if this level ignores the strength for its cleaning.
  const auto cleaned = clean::clean(page, 64, 48, 50);
  ASSERT_TRUE(cleaned);
  std::vector<std::uint8_t> expected(cleaned->size());
  for (std::size_t i = 0; i < cleaned->size(); i += 3) {
    const auto luminance = (299u * (*cleaned)[i] + 587u * (*cleaned)[i + 1] + 114u * (*cleaned)[i + 2]) / 1000;
    // The cut lies at 0.45 * 255 = 114.75, so luminance 114 turns black and 115 white. All three
    // channels are filled because despeckle() takes RGB.
    std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(i), 3, luminance / 255.0F >= 0.45F ? 255 : 0);
  }
  clean::despeckle(expected, 64, 48);
  const auto out = clean::apply(page, 64, 48, ScanLevel::BlackAndWhite, 0);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->grey);
  ASSERT_EQ(out->bytes.size(), 64u * 48u);
  std::size_t black = 0;
  for (std::size_t i = 0; i < out->bytes.size(); ++i) {
    // The result has one byte a pixel and the expected picture three, hence the index times 3.
    EXPECT_EQ(out->bytes[i], expected[i * 3]) << i;
    EXPECT_TRUE(out->bytes[i] == 0 || out->bytes[i] == 255);
    black += out->bytes[i] == 0;
  }
  // Both black and white must occur, otherwise a blank picture on both sides would pass.
  EXPECT_GT(black, 0u);
  EXPECT_LT(black, out->bytes.size());
}

TEST(CameraClean, PaperLevelsAndTheirResults) {
  const struct {
    const char* name;
    std::uint32_t w, h;
    std::array<std::uint8_t, 3> pixel;
    ScanLevel level;
    std::uint8_t strength;
    std::vector<std::uint8_t> first;  // the first pixel's bytes
  } cases[] = {
      {"one pixel, one tile of 8", 1, 1, {100, 100, 100}, ScanLevel::Colour, 50, {255, 255, 255}},
      {"grey 200 at strength 100", 20, 20, {200, 200, 200}, ScanLevel::Colour, 100, {255, 255, 255}},
      {"red to grey", 4, 4, {255, 0, 0}, ScanLevel::Greyscale, 0, {76}},
      {"green to grey", 4, 4, {0, 255, 0}, ScanLevel::Greyscale, 0, {149}},
      {"blue to grey", 4, 4, {0, 0, 255}, ScanLevel::Greyscale, 0, {29}},
  };
  for (const auto& c : cases) {
    const auto page = filled(c.w, c.h, c.pixel);
    const auto out = clean::apply(page, c.w, c.h, c.level, c.strength);
    ASSERT_TRUE(out) << c.name;
    EXPECT_EQ(out->width, c.w);
    EXPECT_EQ(out->height, c.h);
    const std::size_t channels = c.first.size();
    ASSERT_EQ(out->bytes.size(), std::size_t{c.w} * c.h * channels) << c.name;
    for (std::size_t i = 0; i < out->bytes.size(); ++i)
      EXPECT_EQ(out->bytes[i], c.first[i % channels]) << c.name << " byte " << i;
  }
}

TEST(CameraClean, SpecksGoFromStrengthSixty) {
  auto page = filled(20, 20, {255, 255, 255});
  paint(page, 20, 10, 10, 0);
  // The speck is pixel 210, found at byte 630 in the colour result and at byte 210 in the grey
  // one.
  const std::size_t at = 10 * 20 + 10;
  for (const auto level : {ScanLevel::Colour, ScanLevel::Greyscale}) {
    const std::size_t channels = level == ScanLevel::Colour ? 3 : 1;
    EXPECT_EQ(clean::apply(page, 20, 20, level, 59)->bytes[at * channels], 0) << int(level);
    EXPECT_EQ(clean::apply(page, 20, 20, level, 60)->bytes[at * channels], 255) << int(level);
  }
  // The outcomes fit a rule that a dark pixel stays when at least two of its eight neighbours are
  // dark. In the row of three only the middle one has two. One pixel surviving also shows that
  // neighbours are judged on the picture before any removal: otherwise clearing the left pixel
  // would leave the middle with one neighbour and it would go too.
  const struct {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> dark;
    bool kept;
  } specks[] = {
      {"one pixel", {{3, 3}}, false},
      {"two touching", {{3, 3}, {4, 3}}, false},
      {"two touching at a corner", {{3, 3}, {4, 4}}, false},
      {"two by two", {{3, 3}, {4, 3}, {3, 4}, {4, 4}}, true},
      {"three in a row", {{2, 3}, {3, 3}, {4, 3}}, false},  // the middle one stays alone
  };
  for (const auto& s : specks) {
    auto buffer = filled(8, 8, {255, 255, 255});
    for (const auto& [x, y] : s.dark) paint(buffer, 8, x, y, 10);
    clean::despeckle(buffer, 8, 8);
    std::size_t left = 0;
    for (const auto& [x, y] : s.dark) left += buffer[(std::size_t{y} * 8 + x) * 3] == 10;
    if (s.kept) EXPECT_EQ(left, s.dark.size()) << s.name;
    else if (s.dark.size() == 3) EXPECT_EQ(left, 1u) << s.name;
    else EXPECT_EQ(left, 0u) << s.name;
  }
  // One pixel needs three bytes, so this buffer is too short and must come back unchanged.
  std::vector<std::uint8_t> two{0, 0};
  clean::despeckle(two, 1, 1);
  EXPECT_EQ(two, (std::vector<std::uint8_t>{0, 0}));
}

TEST(CameraClean, BlackAndWhiteAtOneHundredSplitsBetween216And217) {
  // Grey 209 on white paper cleans to 216 at strength 50, grey 210 to 217.
  for (const auto& [input, cleaned, out] : {std::tuple{209, 216, 0}, std::tuple{210, 217, 255}}) {
    auto page = filled(64, 64, {255, 255, 255});
    // The block is 3 × 3 so that its centre, the pixel checked below, has eight dark neighbours
    // and is not removed as a speck.
    for (std::uint32_t y = 20; y < 23; ++y)
      for (std::uint32_t x = 20; x < 23; ++x) paint(page, 64, x, y, static_cast<std::uint8_t>(input));
    EXPECT_EQ(clean::clean(page, 64, 64, 50)->at((21 * 64 + 21) * 3), cleaned);
    // An even grey has itself as luminance, so the cleaned value meets the cut directly: 216 / 255
    // is about 0.847 and goes black, 217 / 255 about 0.851 and goes white.
    EXPECT_EQ(clean::apply(page, 64, 64, ScanLevel::BlackAndWhite, 100)->bytes[21 * 64 + 21], out) << input;
  }
}

TEST(CameraClean, ABufferNotOfItsSizeGivesNoneAtEveryLevel) {
  const auto page = filled(4, 4, {90, 90, 90});
  for (int level = 0; level <= 4; ++level) {
    const auto l = static_cast<ScanLevel>(level);
    EXPECT_FALSE(clean::apply(std::span(page).first(page.size() - 1), 4, 4, l, 50)) << level;
    EXPECT_FALSE(clean::apply(page, 4, 5, l, 50)) << level;
    EXPECT_FALSE(clean::apply(page, 0, 4, l, 50)) << level;
    // The pixel count of these sizes just fits in 64 bits, but three bytes for each no longer
    // does, so a plain product would wrap.
    EXPECT_FALSE(clean::apply(page, 4294967295u, 4294967295u, l, 50)) << level;
  }
  EXPECT_FALSE(clean::clean(page, 4, 3, 50));
  // At strength 0 the size is still checked: 4 × 3 needs 36 bytes and the page has 48.
  EXPECT_FALSE(clean::clean(page, 4, 3, 0));
}

}  // namespace camera_clean_test
