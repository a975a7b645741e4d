// Making a straightened photo of paper look scanned: the paper's brightness estimated per
// tile and divided out, the contrast stretched, isolated specks removed, and the page given
// in colour, grey or black and white.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "folium/engine/camera.hpp"

namespace folium_engine::camera_clean {

namespace {

// The picture's byte count when it is width·height·3 without overflow and not empty.
bool fits(std::span<const std::uint8_t> rgb, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return false;
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // The product itself fits 64 bits, but three times the largest one would wrap and could match a
  // short buffer.
  if (pixels > std::numeric_limits<std::uint64_t>::max() / 3) return false;
  return rgb.size() == pixels * 3;
}

// The contrast stretch yields values below 0 and above 1, and they are cut off here before
// rounding: -0.1 gives 0, 0.5 gives 128.
std::uint8_t byte_of(float unit) {
  return static_cast<std::uint8_t>(std::round(std::clamp(unit, 0.0F, 1.0F) * 255.0F));
}

// Luminance out of 255,000.
std::uint32_t luminance(const std::uint8_t* p) {
  // The weights add up to 1000, so white is 255,000 and dividing by 1000 gives a grey byte without
  // floating point.
  return 299u * p[0] + 587u * p[1] + 114u * p[2];
}

// A grid of tiles with three float levels each.
struct Grid {
  // Levels are stored row by row, cols to a row.
  std::uint32_t cols = 0, rows = 0;
  std::vector<std::array<float, 3>> levels;
  // Indices outside the grid are pulled to the nearest border tile, so the filters and the
  // interpolation can ask for neighbours without testing bounds. The grid must have at least one
  // tile.
  const std::array<float, 3>& at(std::int64_t i, std::int64_t j) const {
    const auto ci = static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, cols - 1));
    const auto cj = static_cast<std::size_t>(std::clamp<std::int64_t>(j, 0, rows - 1));
    return levels[cj * cols + ci];
  }
};

// The 90th percentile of each channel of every tile, over 255.
Grid paper_levels(std::span<const std::uint8_t> rgb, std::uint32_t width, std::uint32_t height,
                  std::uint32_t tile) {
  Grid grid;
  // Rounding up gives the leftover strip its own tile: 100 pixels with tiles of 8 make 13 columns,
  // the last 4 pixels wide.
  grid.cols = (width + tile - 1) / tile;
  grid.rows = (height + tile - 1) / tile;
  grid.levels.resize(std::size_t{grid.cols} * grid.rows);
  std::array<std::array<std::uint32_t, 256>, 3> histogram{};
  for (std::uint32_t tj = 0; tj < grid.rows; ++tj)
    for (std::uint32_t ti = 0; ti < grid.cols; ++ti) {
      for (auto& channel : histogram) channel.fill(0);
      const std::uint32_t x_end = std::min(width, (ti + 1) * tile);
      const std::uint32_t y_end = std::min(height, (tj + 1) * tile);
      for (std::uint32_t y = tj * tile; y < y_end; ++y)
        for (std::uint32_t x = ti * tile; x < x_end; ++x) {
          const std::uint8_t* p = rgb.data() + (std::size_t{y} * width + x) * 3;
          for (std::size_t c = 0; c < 3; ++c) ++histogram[c][p[c]];
        }
      // Tiles at the right and bottom may be cut short, so the pixels are counted from the real
      // bounds.
      const std::uint64_t n = std::uint64_t{x_end - ti * tile} * (y_end - tj * tile);
      // Paper is brighter than ink, so a high percentile finds the paper even under dense text,
      // while the top tenth is left out as glare. A full tile of 64 pixels gives index 57, so the
      // level is the value of the 58th darkest pixel.
      const float share = 0.9F * static_cast<float>(n);
      const std::uint32_t index = share >= 4294967295.0F ? 4294967295u : static_cast<std::uint32_t>(share);
      auto& level = grid.levels[std::size_t{tj} * grid.cols + ti];
      for (std::size_t c = 0; c < 3; ++c) {
        std::uint64_t count = 0;
        int value = 255;
        for (int v = 0; v < 256; ++v) {
          count += histogram[c][static_cast<std::size_t>(v)];
          if (count > index) {
            value = v;
            break;
          }
        }
        level[c] = static_cast<float>(value) / 255.0F;
      }
    }
  return grid;
}

// Each tile's background: its own level or, when darker, the 19th of the 25 around it.
Grid robust_background(const Grid& levels) {
  Grid out = levels;
  std::array<float, 25> around{};
  for (std::uint32_t j = 0; j < levels.rows; ++j)
    for (std::uint32_t i = 0; i < levels.cols; ++i)
      for (std::size_t c = 0; c < 3; ++c) {
        std::size_t k = 0;
        for (std::int64_t dj = -2; dj <= 2; ++dj)
          for (std::int64_t di = -2; di <= 2; ++di) around[k++] = levels.at(i + di, j + dj)[c];
        std::sort(around.begin(), around.end(),
                  [](float a, float b) { return std::strong_order(a, b) < 0; });
        auto& own = out.levels[std::size_t{j} * levels.cols + i][c];
        // Index 18 of the sorted values means that at least seven of the 25 tiles are as bright. A
        // tile of 0.2 under a dark picture, with paper of 0.9 around it, is lifted to 0.9 and the
        // picture is not bleached. Reading from levels and not out keeps tiles already raised from
        // spreading.
        own = std::max(levels.levels[std::size_t{j} * levels.cols + i][c], around[18]);
      }
  return out;
}

// A 3 by 3 mean, with border tiles repeated, softens the steps between tiles. It reads the old
// grid while writing the new one, so the order of tiles does not matter.
Grid smoothed(const Grid& grid) {
  Grid out = grid;
  for (std::uint32_t j = 0; j < grid.rows; ++j)
    for (std::uint32_t i = 0; i < grid.cols; ++i)
      for (std::size_t c = 0; c < 3; ++c) {
        float sum = 0;
        for (std::int64_t dj = -1; dj <= 1; ++dj)
          for (std::int64_t di = -1; di <= 1; ++di) sum += grid.at(i + di, j + dj)[c] * (1.0F / 9.0F);
        out.levels[std::size_t{j} * grid.cols + i][c] = sum;
      }
  return out;
}

}  // namespace

void despeckle(std::span<std::uint8_t> rgb, std::uint32_t width, std::uint32_t height) {
  if (rgb.size() < 3) return;
  const std::uint64_t pixels = std::min<std::uint64_t>(std::uint64_t{width} * height, rgb.size() / 3);
  if (pixels < std::uint64_t{width} * height) return;  // a buffer shorter than its size is left
  // Darkness is recorded for the whole page first; otherwise whitening one pixel would change the
  // count of the next.
  std::vector<std::uint8_t> dark(pixels);
  for (std::size_t i = 0; i < pixels; ++i) dark[i] = luminance(rgb.data() + i * 3) < 128'000u ? 1 : 0;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t i = std::size_t{y} * width + x;
      if (!dark[i]) continue;
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) continue;
          const std::int64_t nx = std::int64_t{x} + dx, ny = std::int64_t{y} + dy;
          // Places beyond the edge count as light.
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          neighbours += dark[static_cast<std::size_t>(ny) * width + static_cast<std::size_t>(nx)];
        }
      // A lone pixel has no dark neighbour and each pixel of a pair has one, so both kinds vanish.
      // In a solid 2 by 2 dot each has three, and it stays.
      if (neighbours < 2) std::fill_n(rgb.data() + i * 3, 3, std::uint8_t{255});
    }
}

std::optional<std::vector<std::uint8_t>> clean(std::span<const std::uint8_t> rgb,
                                               std::uint32_t width, std::uint32_t height,
                                               std::uint8_t strength) {
  if (!fits(rgb, width, height)) return std::nullopt;
  std::vector<std::uint8_t> out(rgb.begin(), rgb.end());
  if (strength == 0) return out;
  const float f = static_cast<float>(std::min<int>(strength, 100)) / 100.0F;
  // Tiles are a sixteenth of the shorter side, so a 1600 by 1200 page gets 75 pixels. The lower
  // bound of 8 also keeps the tile from being zero on tiny pictures.
  const std::uint32_t tile = std::clamp<std::uint32_t>(std::min(width, height) / 16, 8, 128);
  const Grid background = smoothed(smoothed(robust_background(paper_levels(rgb, width, height, tile))));
  // The background is fully divided out from strength 50 on; beyond that, only the contrast still
  // grows.
  const float mix = std::min(2 * f, 1.0F);
  const float black = 0.3F * f;
  // Values up to black become 0 and those from black + range become 255. At strength 50 that is
  // 0.15 and 0.94, at 100 it is 0.3 and 0.88.
  const float range = std::max(1 - 0.42F * f, 0.05F);
  const auto t = static_cast<float>(tile);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Levels belong to tile centres, hence the half tile taken off. With tiles of 8, row 3 gives
    // -0.0625, which is tile -1 with weight 0.9375 on tile 0, and at() turns -1 into 0.
    const float v = (static_cast<float>(y) + 0.5F) / t - 0.5F;
    const float j0 = std::floor(v);
    const float fv = v - j0;
    const auto j = static_cast<std::int64_t>(j0);
    for (std::uint32_t x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5F) / t - 0.5F;
      const float i0 = std::floor(u);
      const float fu = u - i0;
      const auto i = static_cast<std::int64_t>(i0);
      const auto& b00 = background.at(i, j);
      const auto& b10 = background.at(i + 1, j);
      const auto& b01 = background.at(i, j + 1);
      const auto& b11 = background.at(i + 1, j + 1);
      std::uint8_t* p = out.data() + (std::size_t{y} * width + x) * 3;
      for (std::size_t c = 0; c < 3; ++c) {
        // Blending the four nearest centres keeps tile borders from showing in the cleaned page.
        const float b = (1 - fv) * ((1 - fu) * b00[c] + fu * b10[c]) + fv * ((1 - fu) * b01[c] + fu * b11[c]);
        const float unit = static_cast<float>(p[c]) / 255.0F;
        // Dividing by the paper's level brings paper to 1: 0.6 on a background of 0.8 becomes
        // 0.75, and at strength 50 the stretch makes that 194. The floor of 0.05 limits the gain
        // in very dark areas.
        const float flat = std::min(unit / std::max(b, 0.05F), 1.0F);
        const float mixed = (flat - unit) * mix + unit;
        p[c] = byte_of((mixed - black) / range);
      }
    }
  }
  if (strength >= 60) despeckle(out, width, height);
  return out;
}

std::optional<Cleaned> apply(std::span<const std::uint8_t> rgb, std::uint32_t width,
                             std::uint32_t height, ScanLevel level, std::uint8_t strength) {
  if (!fits(rgb, width, height)) return std::nullopt;
  Cleaned out{false, {}, width, height};
  const std::size_t pixels = std::size_t{width} * height;
  switch (level) {
    case ScanLevel::Colour: {
      auto cleaned = clean(rgb, width, height, strength);
      if (!cleaned) return std::nullopt;
      out.bytes = std::move(*cleaned);
      return out;
    }
    case ScanLevel::Greyscale: {
      auto cleaned = clean(rgb, width, height, strength);
      if (!cleaned) return std::nullopt;
      out.grey = true;
      out.bytes.resize(pixels);
      // The cleaned page still has three bytes a pixel, and the result has one.
      for (std::size_t i = 0; i < pixels; ++i)
        out.bytes[i] = static_cast<std::uint8_t>(luminance(cleaned->data() + i * 3) / 1000);
      return out;
    }
    case ScanLevel::BlackAndWhite: {
      // The user's strength moves the threshold; the cleaning itself stays at the middle.
      auto cleaned = clean(rgb, width, height, 50);
      if (!cleaned) return std::nullopt;
      // The threshold runs from 0.45 to 0.85, so more strength turns more greys black. At 50 it is
      // 0.65, and greys from 166 up become white.
      const float threshold = static_cast<float>(std::min<int>(strength, 100)) * 0.4F / 100.0F + 0.45F;
      for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t* p = cleaned->data() + i * 3;
        const auto grey = static_cast<float>(luminance(p) / 1000);
        // All three channels are written because despeckle reads RGB.
        std::fill_n(p, 3, grey / 255.0F >= threshold ? std::uint8_t{255} : std::uint8_t{0});
      }
      // The cleaning at 50 stays below the strength where clean removes specks itself, so specks
      // left by the threshold are removed here.
      despeckle(*cleaned, width, height);
      out.grey = true;
      out.bytes.resize(pixels);
      // The channels are equal by now, so the first one stands for the pixel.
      for (std::size_t i = 0; i < pixels; ++i) out.bytes[i] = (*cleaned)[i * 3];
      return out;
    }
    // Strength has no effect here, and a level outside the listed ones is handled the same way.
    case ScanLevel::Original:
    default:
      out.bytes.assign(rgb.begin(), rgb.end());
      return out;
  }
}

}  // namespace folium_engine::camera_clean
