// The two page renders made on the UI thread, outside the render pool: fit visible (the
// current page drawn at about 800 pixels on its longer side, its ink found, and the view
// zoomed to it) and the snapshot of a marked area at the view's zoom.

#include "folium/ui/canvas/fit_visible.hpp"
#include "folium/ui/canvas/snapshot.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "folium/render/raster/renderer.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/page_view.hpp"

namespace folium_ui::canvas {

float fit_render_scale(std::optional<float> longer) {
  // A letter page's height stands in for a page the list does not know.
  float side = longer.value_or(792.0f);
  if (!std::isfinite(side) || side <= 0) side = 792.0f;
  return std::clamp(kFitRenderSide / side, kFitMinScale, kFitMaxScale);
}

std::optional<InkBounds> ink_bounds(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                    std::uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  if (rgba.size() / 4 / width < height) return std::nullopt;
  std::uint32_t left = width, top = height, right = 0, bottom = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
      if (!is_ink(p[0], p[1], p[2], p[3])) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = y + 1;
    }
  }
  if (right == 0) return std::nullopt;
  return InkBounds{left, top, right, bottom};
}

InkSpan ink_span(const InkBounds& ink, std::uint32_t width, std::uint32_t height,
                 std::uint16_t rotation) {
  const float w = static_cast<float>(std::max<std::uint32_t>(width, 1));
  const float h = static_cast<float>(std::max<std::uint32_t>(height, 1));
  const float l = static_cast<float>(ink.left) / w, r = static_cast<float>(ink.right) / w;
  const float t = static_cast<float>(ink.top) / h, b = static_cast<float>(ink.bottom) / h;
  // The rendered page is unturned; the view may show it turned by quarter turns.
  const auto [ha, va] = folium_render::inspect::turned_fraction(l, t, rotation);
  const auto [hb, vb] = folium_render::inspect::turned_fraction(r, b, rotation);
  return InkSpan{std::min(ha, hb), std::max(ha, hb), std::min(va, vb)};
}

void fit_to_ink(DocView& view, std::uint64_t page, const std::optional<InkSpan>& ink) {
  const auto shown = std::find_if(view.drawn.page_rects.begin(), view.drawn.page_rects.end(),
                                  [page](const auto& entry) { return entry.first == page; });
  if (!ink || shown == view.drawn.page_rects.end()) {
    view.fit = Fit::Width;
    return;
  }
  // The narrowest ink counted is a hundredth of the page, so a hairline does not zoom to
  // the limit.
  const float content = shown->second.width() * std::max(ink->h1 - ink->h0, 0.01f);
  const float available =
      std::max(view.drawn.viewport.x1 - view.drawn.viewport.x0 - 2 * kFitSideMargin, 50.0f);
  float zoom = available / std::max(content, 1.0f) * view.zoom;
  if (!std::isfinite(zoom)) zoom = view.zoom;
  view.zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  view.fit.reset();
  const auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
  view.scrolling.zoom_anchor =
      ZoomAnchor{page, {unit(ink->h0), unit(ink->v0)}, {kFitSideMargin, kFitTopMargin}};
}

}  // namespace folium_ui::canvas

namespace folium_ui {

namespace canvas {
namespace {

// The render configuration both UI-thread renders use: the page's own colours, whatever
// reading mode the tab shows; bytes the rasteriser refuses are read from the object layer's
// rewrite, as the pages are.
folium_render::raster::RenderConfig own_colours_config(const folium_engine::Document& doc) {
  folium_render::raster::RenderConfig config;
  if (doc.password) config.password = std::make_shared<const std::string>(*doc.password);
  config.refused = doc.render.refused;
  return config;
}

}  // namespace
}  // namespace canvas

std::expected<void, canvas::FitError> canvas::fit_visible(const folium_engine::Document* doc,
                                                          canvas::DocView& view) {
  using canvas::FitError;
  if (doc == nullptr) return std::unexpected(FitError::of(FitError::Kind::NoDocument));

  const std::uint64_t page = view.page;
  std::optional<float> longer;
  if (page < doc->info.pages.size()) {
    const auto& size = doc->info.pages[page].size;
    longer = std::isnan(size[1]) ? size[0] : std::max(size[0], size[1]);
  }
  folium_render::raster::PageRenderer renderer(
      doc->display_bytes ? doc->display_bytes : doc->bytes, canvas::own_colours_config(*doc));
  folium_render::raster::RenderRequest request;
  request.page = page;
  request.scale = canvas::fit_render_scale(longer);
  const auto drawn = renderer.render(request);
  if (drawn.error)
    return std::unexpected(FitError::with(FitError::Kind::NotDrawn, "detail", *drawn.error));

  std::optional<canvas::InkSpan> span;
  if (const auto ink = canvas::ink_bounds(drawn.pixels.bytes(), drawn.width, drawn.height))
    span = canvas::ink_span(*ink, drawn.width, drawn.height, view.view_rotation);
  canvas::fit_to_ink(view, page, span);
  return {};
}

}  // namespace folium_ui

namespace folium_ui::canvas {
namespace {

// A pixel count as an unsigned 32-bit number: below zero and not a number give 0, beyond
// the range its largest value.
std::uint32_t saturated(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

}  // namespace

SnapshotTile snapshot_tile(float pixels_per_point, float zoom, Rect area) {
  float scale = pixels_per_point * zoom;
  if (!std::isfinite(scale)) scale = kSnapshotMaxScale;
  scale = std::clamp(scale, kSnapshotMinScale, kSnapshotMaxScale);
  const double s = scale;
  SnapshotTile tile;
  tile.scale = scale;
  tile.x = saturated(std::floor(static_cast<double>(area.x0) * s));
  tile.y = saturated(std::floor(static_cast<double>(area.y0) * s));
  tile.width = std::max<std::uint32_t>(1, saturated(std::ceil(static_cast<double>(area.x1 - area.x0) * s)));
  tile.height = std::max<std::uint32_t>(1, saturated(std::ceil(static_cast<double>(area.y1 - area.y0) * s)));
  return tile;
}

std::expected<SnapshotImage, SnapshotError> snapshot_image(const folium_engine::Document* doc,
                                                           std::uint64_t page, Rect area,
                                                           float pixels_per_point, float zoom) {
  if (doc == nullptr) return std::unexpected(SnapshotError::of(SnapshotErrorKind::NoDocument));
  const SnapshotTile tile = snapshot_tile(pixels_per_point, zoom, area);
  if (static_cast<std::uint64_t>(tile.width) * tile.height > kSnapshotPixelLimit)
    return std::unexpected(SnapshotError::of(SnapshotErrorKind::TooLarge));
  folium_render::raster::PageRenderer renderer(doc->display_bytes ? doc->display_bytes : doc->bytes,
                                               own_colours_config(*doc));
  folium_render::raster::RenderRequest request;
  request.page = static_cast<std::size_t>(page);
  request.scale = tile.scale;
  request.tile = folium_render::raster::Tile{tile.x, tile.y, tile.width, tile.height};
  const auto drawn = renderer.render(request);
  if (drawn.error)
    return std::unexpected(SnapshotError::with(SnapshotErrorKind::NotDrawn, "detail", *drawn.error));
  const auto bytes = drawn.pixels.bytes();
  const std::size_t n = static_cast<std::size_t>(drawn.width) * drawn.height * 4;
  if (drawn.width == 0 || drawn.height == 0 || bytes.size() < n)
    return std::unexpected(SnapshotError::of(SnapshotErrorKind::NoPixels));
  // The renderer's pixels are premultiplied and the page may be transparent: laid on white
  // paper, as the page is shown.
  SnapshotImage out{drawn.width, drawn.height, std::vector<std::uint8_t>(n)};
  for (std::size_t i = 0; i < n; i += 4) {
    const int clear = 255 - bytes[i + 3];
    for (std::size_t c = 0; c < 3; ++c)
      out.rgba[i + c] = static_cast<std::uint8_t>(std::min(255, bytes[i + c] + clear));
    out.rgba[i + 3] = 255;
  }
  return out;
}

}  // namespace folium_ui::canvas
