#pragma once
// While a paragraph is edited on the page: the page drawn without the paragraph's old text,
// from a private copy of the document, under the text being typed.

#include <cstddef>

#include "folium/cos/bytes.hpp"
#include "folium/render/raster/config.hpp"
#include "folium/render/raster/render_pool.hpp"

namespace folium_engine::text_preview {

struct TextEditPreview {
  std::size_t page = 0;
  // The document with the paragraph's text taken off the page, as an incremental update.
  folium_cos::bytes::Buffer document;
  folium_render::raster::RenderConfig render;

  // A pool of one worker thread over `document`, so the document's own pool is not held up.
  folium_render::raster::RenderPool renderer() const;
};

}  // namespace folium_engine::text_preview
