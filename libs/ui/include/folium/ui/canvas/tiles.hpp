#pragma once
// Tiles of pages too big for one image: the tile side for a scale, the part of the page
// on screen in device pixels, the tiles wanted for it (nearest the middle first) and the
// order in which tiles of other scales are painted under them.

#include <cstdint>
#include <map>
#include <vector>

#include "folium/render/raster/request.hpp"
#include "folium/ui/page_view.hpp"

namespace folium_ui::canvas {

// The tile side in device pixels for a page of `width` × `height` device pixels at `scale`:
// a quarter of the longer side or 1024 × scale / 6, within 1024..4096, then at most
// `max_side` and at least 64. A scale that is not a finite positive normal number gives
// 1024 (before those two limits).
std::uint32_t tile_side(float scale, std::uint32_t width, std::uint32_t height,
                        std::uint32_t max_side);

// A range of device pixels of the unrotated page: [x0, x1) × [y0, y1).
struct PixelRange {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const PixelRange&, const PixelRange&) = default;
};
// The part of the page's screen rectangle inside `visible`, as device pixels of the
// unrotated page of `width` × `height` pixels.
PixelRange visible_pixels(const PageXform& xf, Rect visible, std::uint32_t width,
                          std::uint32_t height);

// The tiles covering `range` on a `side` grid, nearest the range's middle first (ties keep
// row order); tiles of zero size are left out.
std::vector<folium_render::raster::Tile> wanted_tiles(PixelRange range, std::uint32_t side,
                                                      std::uint32_t width, std::uint32_t height);

// A held tile of another scale than the current one.
struct Leftover {
  float scale = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  const PageTex* texture = nullptr;
};
// The page's tiles whose key is not `key`, farthest scale from `scale` first (by
// |ln(tile scale / scale)|, ties in map order), so that the closest end on top.
std::vector<Leftover> leftover_tiles(const std::map<TileKey, PageTex>& tiles, std::uint64_t page,
                                     std::uint64_t key, float scale);

}  // namespace folium_ui::canvas
