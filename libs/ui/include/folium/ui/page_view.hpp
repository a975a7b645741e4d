#pragma once
// The value types of a document tab's page view: held page images, the transform between
// a page's spaces and its screen rectangle, the images the page surface wants, the
// one-shot scroll requests, the render memory report, and the page placement of one
// frame with the fit zoom it starts from.

#include <array>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/render/inspect/page_info.hpp"
#include "folium/render/raster/request.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/types.hpp"

#include "folium/ui/raster_memory.hpp"

namespace folium_ui::canvas {

using loom_ui::gui::Rect;
using loom_ui::gui::Vec2;

enum class PageLayout : std::uint8_t { Single, TwoUp };
enum class Fit : std::uint8_t { Page, Width, Height };

// Zoom limits; a zoom of 1 shows one PDF point as 4/3 interface points.
inline constexpr float kMinZoom = 0.08f;
inline constexpr float kMaxZoom = 64.0f;
inline constexpr float kPointScale = 4.0f / 3.0f;

// Request keys: the quantised scale for page images and tiles, kind bits above.
inline constexpr std::uint64_t kPrintBit = std::uint64_t{1} << 60;
inline constexpr std::uint64_t kGridKey = std::uint64_t{1} << 61;
inline constexpr std::uint64_t kTextKey = std::uint64_t{1} << 62;
inline constexpr std::uint64_t kThumbBit = std::uint64_t{1} << 63;
// An image under this key is still painted but never matches a request.
inline constexpr std::uint64_t kStaleKey = std::numeric_limits<std::uint64_t>::max();

// Budgets in bytes at 4 bytes per pixel.
inline constexpr std::uint64_t kPageBudget = 134'217'728;
inline constexpr std::uint64_t kTileBudget = 134'217'728;
inline constexpr std::uint64_t kThumbBudget = 25'165'824;
inline constexpr std::size_t kPageLimit = 24;
// Drawing in software, a texture lives in the process's own memory, beside everything
// else it holds: measured in the real window paging a 1,000-page file, 24 page images
// of a 1280 × 1024 window held 113 MiB, about what a whole viewer takes. These budgets
// keep the pages within the near band around the view (those Page Down shows next) and
// a few more at a size that fills the window.
inline constexpr std::uint64_t kSoftwarePageBudget = 33'554'432;
inline constexpr std::uint64_t kSoftwareTileBudget = 33'554'432;

// The limits of the whole-page images and the tiles a tab keeps (visible pages exempt).
struct RasterBudget {
  std::uint64_t page_bytes = kPageBudget;
  std::size_t page_limit = kPageLimit;
  std::uint64_t tile_bytes = kTileBudget;
  friend bool operator==(const RasterBudget&, const RasterBudget&) = default;
};
// The budget for a renderer that keeps its textures in a graphics processor's memory, or
// in the process's own (`in_process`).
RasterBudget raster_budget(bool in_process);

// round(s × 65536), halves away from zero; NaN and negatives give 0, too large the maximum.
std::uint64_t quantise(float scale);
// The device size of a page of `width` × `height` points at `scale`, each side at least 1.
std::pair<std::uint32_t, std::uint32_t> pixel_size(float width, float height, float scale);
// Saturating width × height × 4.
std::uint64_t image_bytes(std::uint64_t width, std::uint64_t height);
std::uint64_t add_sat(std::uint64_t a, std::uint64_t b);

// A held image: the toolkit texture (by its registry name and size) and the key it was
// rendered for.
struct PageTex {
  std::string name;
  int width = 0;
  int height = 0;
  void* texture = nullptr;
  std::uint64_t key = 0;
  std::uint64_t bytes() const {
    return image_bytes(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
  }
};

// A tile image's place: (page, key, x, y).
struct TileKey {
  std::uint64_t page = 0;
  std::uint64_t key = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  friend auto operator<=>(const TileKey&, const TileKey&) = default;
};

// One page's transform between user space, view space and its screen rectangle.
struct PageXform {
  Rect rect;
  Vec2 size{1, 1};
  std::uint16_t rotation = 0;

  // Page fractions turned clockwise by a quarter-turn angle (other angles leave them).
  static Vec2 turn(Vec2 f, std::uint16_t angle);
  // A turned fraction pair placed in `rect`.
  Vec2 place(Vec2 f) const;
  // Draws the texture over the part (u0, v0, u1, v1) of the unrotated page.
  void paint_image(const loom_ui::gui::Painter& painter, void* texture, Rect part) const;
  Vec2 screen_to_view(Vec2 point) const;
  // The screen rectangle covering a rectangle of the page's user space.
  Rect user_rect(const std::vector<folium_render::inspect::PageInfo>& pages, std::size_t page,
                 Rect user) const;
  // Draws the texture into the rectangle (x0, y0, x1, y1) of the page's user space,
  // turned counter-clockwise by the quarter-turn `angle` (the page's /Rotate keeps the
  // picture upright on screen), every vertex coloured `tint`.
  void paint_user_image(const loom_ui::gui::Painter& painter, void* texture,
                        const folium_render::inspect::PageInfo& info,
                        const std::array<double, 4>& user, std::uint16_t angle,
                        loom_ui::gui::Color tint) const;
};

// One page image the page surface wants.
struct RasterWant {
  std::size_t page = 0;
  std::uint64_t key = 0;
  float scale = 0;
  std::optional<folium_render::raster::Tile> tile;
};

struct ZoomAnchor {
  std::uint64_t page = 0;
  Vec2 frac;
  Vec2 screen;
};

struct ScrollTo {
  std::uint64_t page = 0;
  float frac = 0;
};

// The spread-edge record of a page-by-page display.
struct SpreadEdge {
  std::uint64_t first = 0;
  bool at_top = false;
  bool at_bottom = false;
};

// A region a document comparison found changed: its page, its rectangle in user space
// (left, bottom, right, top) and its colour (red, green, blue, alpha; premultiplied).
struct CompareMark {
  std::size_t page = 0;
  std::array<float, 4> rect{};
  std::array<std::uint8_t, 4> colour{240, 140, 26, 255};
  friend bool operator==(const CompareMark&, const CompareMark&) = default;
};

// A rectangle another part of the program points out with a fading frame: its page, its
// user-space rectangle and the input time of the first frame that painted it (0 until
// then, so the fade starts only once the page is on screen).
struct DestFlash {
  std::size_t page = 0;
  std::array<float, 4> rect{};
  double start = 0;
  friend bool operator==(const DestFlash&, const DestFlash&) = default;
};

using RasterMemory = folium_ui::RasterMemory;

// ---- Placement ----

struct LayoutInput {
  const std::vector<folium_render::inspect::PageInfo>* pages = nullptr;
  float zoom = 1;
  PageLayout layout = PageLayout::Single;
  bool continuous = true;
  bool cover = false;
  std::uint16_t rotation = 0;
  std::uint64_t page = 0;
  float aw = 0;
  float ah = 0;
};

struct Placement {
  float cw = 0;
  float ch = 0;
  float top = 0;
  std::vector<Rect> rects;  // one per page, content coordinates
  std::vector<std::size_t> shown;
  bool spread_fits = false;
  float spread_y0 = 0;
  float spread_y1 = 0;
};

// The page's size with the view rotation applied.
Vec2 turned_size(const folium_render::inspect::PageInfo& page, std::uint16_t rotation);
// The zoom a fit mode gives for the area (not yet clamped to the limits' caller).
float fit_zoom(const LayoutInput& in, Fit fit);
Placement place_pages(const LayoutInput& in);

// The render scale of a zoom on a display: (zoom × 4/3) × pixels per point, in floats.
float render_scale(float zoom, float pixels_per_point);

}  // namespace folium_ui::canvas
