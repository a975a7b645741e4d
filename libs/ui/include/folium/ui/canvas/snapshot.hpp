#pragma once
// The snapshot: an area marked on a page drawn at the view's zoom, on the UI thread and
// outside the render pool, for the clipboard.

#include <cstdint>
#include <expected>
#include <vector>

#include "folium/feature/kinds.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/page_view.hpp"
#include "folium/ui/screen_error.hpp"

namespace folium_ui::canvas {

// Why no snapshot was taken: no document, an area too many pixels at this zoom, the page
// could not be drawn (the renderer's own words) or gave no pixels, or the clipboard refused
// the picture (its own words).
enum class SnapshotErrorKind : std::uint8_t { NoDocument, TooLarge, NotDrawn, NoPixels, NotCopied };
inline constexpr folium_feature::Templates<SnapshotErrorKind, 5> kSnapshotTemplates{{
    {SnapshotErrorKind::NoDocument, "no document"},
    {SnapshotErrorKind::TooLarge, "the area is too large at this zoom"},
    {SnapshotErrorKind::NotDrawn, "{detail}"},
    {SnapshotErrorKind::NoPixels, "the page gave no picture"},
    {SnapshotErrorKind::NotCopied, "{detail}"},
}};
static_assert(folium_feature::in_kind_order(kSnapshotTemplates));
using SnapshotError = ScreenError<SnapshotErrorKind, kSnapshotTemplates>;

// The bounds of the snapshot's scale in pixels per point, and the most pixels it may hold
// (256 MB of RGBA).
inline constexpr float kSnapshotMinScale = 0.5f;
inline constexpr float kSnapshotMaxScale = 8.0f;
inline constexpr std::uint64_t kSnapshotPixelLimit = 64'000'000;

// The part of the page drawn: its scale and the pixel rectangle at that scale, origin at
// the top-left corner of the page as shown.
struct SnapshotTile {
  float scale = 1;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  friend bool operator==(const SnapshotTile&, const SnapshotTile&) = default;
};

// The tile of `area` (page-view points) at the display's `pixels_per_point` times `zoom`,
// the scale held to 0.5..8; values below zero or not a number count as 0, and no side is
// narrower than one pixel.
[[nodiscard]] SnapshotTile snapshot_tile(float pixels_per_point, float zoom, Rect area);

// The picture of the snapshot, RGBA rows from the top.
struct SnapshotImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// Draws `area` of `page` of `doc` as `snapshot_tile` places it, refusing a tile of more
// than 64,000,000 pixels before anything is drawn.
std::expected<SnapshotImage, SnapshotError> snapshot_image(const folium_engine::Document* doc,
                                                           std::uint64_t page, Rect area,
                                                           float pixels_per_point, float zoom);

}  // namespace folium_ui::canvas
