#pragma once
// The colours of a scanned page under an invisible paragraph (a recognised text layer): its
// new text is drawn in the scan's ink over a cover in the scan's paper colour, found by
// rendering the paragraph's area and looking at its pixels.

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "folium/cos/document.hpp"
#include "folium/edit/text.hpp"
#include "folium/engine/edit_values.hpp"
#include "folium/render/inspect/page_info.hpp"

namespace folium_engine::scan_colours {

// Paper (the background), then ink (the text).
using Colours = std::pair<Color, Color>;

// The most pixels the sampled tile has.
inline constexpr float MAX_TILE_PIXELS = 4'000'000.0F;

// The paragraph's box in view units of the displayed page (min x, min y, max x, max y, y
// down from the top), or nothing when it is degenerate or not finite.
std::optional<std::array<float, 4>> view_rect(const folium_render::inspect::PageInfo& info,
                                              const folium_edit::text::Box& box);
// The scale the tile around a view rectangle `width` × `height` is rendered at: 3, or less
// so that the tile stays within MAX_TILE_PIXELS.
float tile_scale(float width, float height);

// The paper and ink colours under an invisible paragraph; nothing for a visible one, or when
// its area cannot be rendered. Renders one tile on the calling thread.
std::optional<Colours> sample(const folium_cos::document::Document& store,
                              const folium_render::inspect::PageInfo& info, std::size_t page,
                              const folium_edit::text::TextBlock& block);

// `sample` for paragraph `block` of `page`, with the page as the store describes it.
std::optional<Colours> sample_block(const folium_cos::document::Document& store, std::size_t page,
                                    std::size_t block);

}  // namespace folium_engine::scan_colours
