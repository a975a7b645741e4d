#pragma once
// The synchronous page renders that only want a page's text: comparison, address search
// and field detection.

#include <cstddef>

#include "folium/engine/document.hpp"
#include "folium/engine/snapshot.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/page_text.hpp"

namespace folium_engine::detail {

// A renderer over the document's current bytes with its opening password, default
// layers and the page's own colours.
folium_render::raster::PageRenderer renderer_for(const Document& doc);
// The same over a snapshot: a document whose own bytes the rasteriser refuses is read from
// the same rewrite its pages are drawn from.
folium_render::raster::PageRenderer renderer_for(const Snapshot& doc);

// Page `page` rendered at scale 1 for its text; null when the render failed or the page
// has no text.
folium_render::text::SharedPageText page_text(folium_render::raster::PageRenderer& renderer,
                                              std::size_t page);

}  // namespace folium_engine::detail
