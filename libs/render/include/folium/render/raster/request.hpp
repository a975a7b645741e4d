#pragma once
// Render requests and results.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folium/render/pixels/pixels.hpp"
#include "folium/render/raster/config.hpp"
#include "folium/render/text/page_text.hpp"

namespace folium_render::raster {

/// A pixel rectangle of a page raster at the request's scale.
struct Tile {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const Tile&, const Tile&) = default;
};

/// What a request asks for: pixels or the page's text.
enum class RequestKind : std::uint8_t { Raster = 0, Text = 1 };

/// Bit of `RenderRequest::generation` that asks for the page's own colours.
inline constexpr std::uint64_t no_reading_colors_bit = std::uint64_t{1} << 60;

/// One job as its owner asks for it.
struct RenderRequest {
  std::size_t page = 0;
  RequestKind kind = RequestKind::Raster;
  std::optional<Tile> tile;
  /// Pixels per PDF point.
  float scale = 1.0F;
  std::uint64_t generation = 0;
  bool interpreter_switch = false;
};

namespace work_queue {
/// The identity of a job, with the scale as its bit pattern so that keys compare exactly.
struct Key {
  std::size_t page = 0;
  RequestKind kind = RequestKind::Raster;
  std::optional<Tile> tile;
  std::uint32_t scale_bits = 0;
  std::uint64_t generation = 0;
  bool interpreter_switch = false;

  [[nodiscard]] static Key of(const RenderRequest& request) noexcept;
  friend bool operator==(const Key&, const Key&) = default;
};
}  // namespace work_queue

/// One finished job.
struct RenderedPage {
  /// RGBA pixels, premultiplied, `width` × `height` of them; empty for text and failures.
  pixels::Pixels pixels;
  std::vector<RenderWarning> warnings;
  /// The message to show when the job failed.
  std::optional<std::string> error;
  work_queue::Key key;
  text::SharedPageText text;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t elapsed_ms = 0;
};

}  // namespace folium_render::raster
