/*
 * Splits a large page picture into square tiles and decides which are needed and which older ones
 * can still serve. A side length comes from the scale and picture size; the visible part of the
 * page becomes a pixel range; the range and side together give the tiles, nearest the middle
 * first. Tiles held at other scales are listed separately, worst match first. The functions keep
 * no state, so the same side must be passed for tiles meant to line up.
 */
#include "folium/ui/canvas/tiles.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

namespace folium_ui::canvas {

std::uint32_t tile_side(float scale, std::uint32_t width, std::uint32_t height,
                        std::uint32_t max_side) {
  std::uint64_t t = 1024;
  if (std::isnormal(scale) && scale > 0) {
    // Widened to 64 bits so that the rounding-up `+ 3` cannot wrap.
    const std::uint64_t longest = std::max(width, height);
    const std::uint64_t quarter = std::min<std::uint64_t>((longest + 3) / 4, 4096);
    // The side grows with scale between 1024 and 4096: scale 12 gives 2048. A picture 10000 pixels
    // long has a quarter of 2500, which then wins.
    const double by_scale =
        std::min(std::max(static_cast<double>(scale) * 1024.0 / 6.0, 1024.0), 4096.0);
    t = std::max(quarter, static_cast<std::uint64_t>(by_scale));
  }
  t = std::min<std::uint64_t>(t, max_side);
  // The floor of 64 is applied last, so it holds even when `max_side` is smaller.
  return static_cast<std::uint32_t>(std::max<std::uint64_t>(t, 64));
}

PixelRange visible_pixels(const PageXform& xf, Rect visible, std::uint32_t width,
                          std::uint32_t height) {
  const Rect r = xf.rect;
  const float w = std::max(r.width(), 0.001f);
  const float h = std::max(r.height(), 0.001f);
  const Rect part = r.intersect(visible);
  // Screen fractions of the visible part, turned back into the unrotated page.
  const std::uint16_t back = static_cast<std::uint16_t>((360 - xf.rotation % 360) % 360);
  const Vec2 a = PageXform::turn({(part.x0 - r.x0) / w, (part.y0 - r.y0) / h}, back);
  const Vec2 b = PageXform::turn({(part.x1 - r.x0) / w, (part.y1 - r.y0) / h}, back);
  // `std::clamp` would let NaN through, and casting that to an integer is undefined; non-finite
  // values become 0 first.
  const auto unit = [](float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); };
  // Turning back can swap the corners, so low and high are sorted out again.
  const float u0 = unit(std::min(a.x, b.x)), u1 = unit(std::max(a.x, b.x));
  const float v0 = unit(std::min(a.y, b.y)), v1 = unit(std::max(a.y, b.y));
  const auto fl = [](double v) { return static_cast<std::uint32_t>(std::max(0.0, std::floor(v))); };
  const auto ce = [](double v) { return static_cast<std::uint32_t>(std::max(0.0, std::ceil(v))); };
  PixelRange out;
  out.x0 = fl(static_cast<double>(u0) * width);
  out.y0 = fl(static_cast<double>(v0) * height);
  out.x1 = std::min(ce(static_cast<double>(u1) * width), width);
  out.y1 = std::min(ce(static_cast<double>(v1) * height), height);
  return out;
}

std::vector<folium_render::raster::Tile> wanted_tiles(PixelRange range, std::uint32_t side,
                                                      std::uint32_t width, std::uint32_t height) {
  std::vector<folium_render::raster::Tile> out;
  if (side == 0) return out;
  const std::uint32_t i0 = range.x0 / side, j0 = range.y0 / side;
  // `x1` is exclusive: with side 1024, an end of 2048 stops at column 1. An end of 0 must not wrap
  // when 1 is taken off.
  const std::uint32_t i1 = (range.x1 > 0 ? range.x1 - 1 : 0) / side;
  const std::uint32_t j1 = (range.y1 > 0 ? range.y1 - 1 : 0) / side;
  struct Cell {
    std::uint32_t i, j;
    float distance;
  };
  std::vector<Cell> cells;
  const float cx = static_cast<float>((static_cast<std::uint64_t>(range.x0) + range.x1) / 2);
  const float cy = static_cast<float>((static_cast<std::uint64_t>(range.y0) + range.y1) / 2);
  for (std::uint32_t j = j0; j <= j1; ++j)
    for (std::uint32_t i = i0; i <= i1; ++i) {
      const float mx = static_cast<float>(static_cast<std::uint64_t>(i) * side + side / 2);
      const float my = static_cast<float>(static_cast<std::uint64_t>(j) * side + side / 2);
      cells.push_back({i, j, std::abs(mx - cx) + std::abs(my - cy)});
    }
  if (cells.size() > 1)
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
      return std::strong_order(a.distance, b.distance) < 0;
    });
  for (const Cell& c : cells) {
    const std::uint64_t x = static_cast<std::uint64_t>(c.i) * side;
    const std::uint64_t y = static_cast<std::uint64_t>(c.j) * side;
    if (x >= width || y >= height) continue;
    // Tiles at the right and bottom edges are cut: width 2500 and side 1024 leave 452 pixels for
    // the third column.
    const auto tw = static_cast<std::uint32_t>(std::min<std::uint64_t>(side, width - x));
    const auto th = static_cast<std::uint32_t>(std::min<std::uint64_t>(side, height - y));
    if (tw == 0 || th == 0) continue;
    out.push_back({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), tw, th});
  }
  return out;
}

std::vector<Leftover> leftover_tiles(const std::map<TileKey, PageTex>& tiles, std::uint64_t page,
                                     std::uint64_t key, float scale) {
  std::vector<Leftover> out;
  // Relies on keys being ordered by page first, so one page's tiles are adjacent.
  for (auto it = tiles.lower_bound(TileKey{page, 0, 0, 0});
       it != tiles.end() && it->first.page == page; ++it) {
    if (it->first.key == key) continue;
    // The pointer refers into `tiles` and is good only while that entry stays in the map.
    out.push_back({static_cast<float>(static_cast<double>(it->first.key) / 65536.0), it->first.x,
                   it->first.y, &it->second});
  }
  const auto distance = [scale](const Leftover& l) {
    // The logarithm makes half and double the scale equally far.
    const float d = std::abs(std::log(l.scale / scale));
    return std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
  };
  std::stable_sort(out.begin(), out.end(),
                   [&](const Leftover& a, const Leftover& b) { return distance(a) > distance(b); });
  return out;
}

}  // namespace folium_ui::canvas
