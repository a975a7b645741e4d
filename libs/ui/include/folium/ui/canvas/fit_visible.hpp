#pragma once
// Fitting the view to the part of the current page that carries ink: the page is drawn
// small, its ink found, and the zoom set so that the ink spans the view's width.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "folium/ui/canvas/fit_error.hpp"
#include "folium/ui/forward.hpp"

namespace folium_ui::canvas {

struct DocView;

// The longer side of the fit render, in pixels, and the bounds of its scale.
inline constexpr float kFitRenderSide = 800.0f;
inline constexpr float kFitMinScale = 0.1f;
inline constexpr float kFitMaxScale = 4.0f;
// Where the ink lands in the viewport: 16 points from the left (so the fitted width is the
// viewport's less 32) and 28 from the top.
inline constexpr float kFitSideMargin = 16.0f;
inline constexpr float kFitTopMargin = 28.0f;

// Pixels of the ink found, left and top inclusive, right and bottom exclusive.
struct InkBounds {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t right = 0;
  std::uint32_t bottom = 0;
  friend bool operator==(const InkBounds&, const InkBounds&) = default;
};

// The part of the page that carries ink as fractions of the page as shown (origin at the
// top left): horizontally `h0` to `h1`, and `v0` its top.
struct InkSpan {
  float h0 = 0;
  float h1 = 1;
  float v0 = 0;
};

// A pixel is ink unless it is nearly transparent (alpha 16 or less) or paper: red, green
// and blue all 240 or more.
[[nodiscard]] constexpr bool is_ink(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                    std::uint8_t a) {
  return a > 16 && !(r >= 240 && g >= 240 && b >= 240);
}

// The scale of the fit render for a page whose longer displayed side is `longer` points
// (absent or not a number: a letter page's 792), clamped so that no page, however small,
// large or broken its size, makes the render bigger than about 800 pixels a side.
[[nodiscard]] float fit_render_scale(std::optional<float> longer);

// The ink of an RGBA image of `width` × `height`, rows from the top; nothing when there is
// none, the image is empty or `rgba` holds fewer than width × height × 4 bytes.
[[nodiscard]] std::optional<InkBounds> ink_bounds(std::span<const std::uint8_t> rgba,
                                                  std::uint32_t width, std::uint32_t height);

// The ink as fractions of the page as shown on screen under the view's rotation (0, 90,
// 180 or 270 degrees).
[[nodiscard]] InkSpan ink_span(const InkBounds& ink, std::uint32_t width, std::uint32_t height,
                               std::uint16_t rotation);

// Zooms `view` so that the ink of `page` fills the viewport's width and anchors its top
// left corner at the margins; with no ink, or the page not on screen, the view fits the
// page's width instead.
void fit_to_ink(DocView& view, std::uint64_t page, const std::optional<InkSpan>& ink);

// Zooms `view`, which shows `doc`, so that the ink of its current page fills the view's
// width.
std::expected<void, FitError> fit_visible(const folium_engine::Document* doc, DocView& view);

}  // namespace folium_ui::canvas
