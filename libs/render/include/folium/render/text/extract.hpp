#pragma once
// The text of one page of a parsed document, in reading order.

#include <cstddef>
#include <optional>

#include "folium/render/raster/config.hpp"
#include "folium/render/raster/job.hpp"
#include "folium/render/text/page_text.hpp"

namespace folium_render::text {

/// Runs page `page` (0-based) and its annotation appearances through the interpreter with the
/// glyph capture device and lays the glyphs out. Nothing when the page does not exist. A pool
/// worker passes its render `cache`, so that it reads on a reader of its own rather than
/// wait for the shared document (see `RenderCache`).
[[nodiscard]] std::optional<PageText> extract_page(raster::ParsedDocument& document,
                                                   std::size_t page,
                                                   const raster::InterpreterSettings& settings,
                                                   raster::RenderCache* cache = nullptr);

/// How the glyphs reach the capture: `Shown`, the way `extract_page` takes, has the relay in
/// front of the content processor show the text itself wherever it can do so exactly as the
/// content processor would, and goes through the content processor for the rest of the page
/// otherwise; `Interpreted` always goes through the content processor. Both give the same
/// page text; the second is there to compare them.
enum class TextPath { Shown, Interpreted };

/// `extract_page` by `path`; `shown`, when given, is set to whether the relay's own showing
/// gave the result (false when it was abandoned or not asked for).
[[nodiscard]] std::optional<PageText> extract_page(raster::ParsedDocument& document,
                                                   std::size_t page,
                                                   const raster::InterpreterSettings& settings,
                                                   raster::RenderCache* cache, TextPath path,
                                                   bool* shown = nullptr);

}  // namespace folium_render::text
