#pragma once
// While a picture signature is dragged: the page drawn without it from a private copy of
// the document, and the picture itself to follow the pointer.

#include <cstddef>

#include "folium/cos/bytes.hpp"
#include "folium/engine/signature_image.hpp"
#include "folium/render/raster/config.hpp"
#include "folium/render/raster/render_pool.hpp"

namespace folium_engine::signature_image {

struct ImageSignaturePreview {
  SignatureImage image;
  int rotation = 0;  // 0, 90, 180 or 270, as the annotation records it
  std::size_t page = 0;
  // The document with the annotation removed, as an incremental update.
  folium_cos::bytes::Buffer document;
  folium_render::raster::RenderConfig render;
  float opacity = 1;

  // A pool of one worker thread over `document`.
  folium_render::raster::RenderPool renderer() const;
};

}  // namespace folium_engine::signature_image
