#pragma once
// The Set Alternate Text dialog's working state: the tagged figures of one document walked
// one at a time, the text typed or the decorative mark ticked for each, and the preview of
// the figure shown. Nothing changes in the document until Save & Close, which applies the
// whole walk as one undo step.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folium/a11y/alt.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/render/raster/request.hpp"

namespace folium_ui::a11y_ui {

// The texture name the preview is kept under.
inline constexpr const char* kAltFigureTexture = "alt-figure";

// The preview of one figure: the texture and its size in pixels.
struct AltPreview {
  std::size_t figure = 0;
  int width = 0;
  int height = 0;
  void* texture = nullptr;
};

struct AltDraft {
  std::optional<folium_engine::DocId> doc;
  std::optional<AltPreview> preview;
  std::vector<folium_a11y::alt::Figure> figures;
  std::vector<std::string> texts;  // one per figure, as typed
  std::vector<bool> decorative;    // one per figure
  std::size_t current = 0;

  // A walk over `figures`: their texts as listed, none decorative, the first shown.
  static AltDraft of(folium_engine::DocId doc, std::vector<folium_a11y::alt::Figure> figures);
};

// "Figure {i} of {n}{page}" for the current figure, translated.
std::string figure_label(const AltDraft& draft);

// What the preview renders: the scale in pixels per point and the tile of the scaled page.
struct PreviewTile {
  float scale = 1;
  folium_render::raster::Tile tile;
  friend bool operator==(const PreviewTile&, const PreviewTile&) = default;
};
// The figure's box on the displayed (rotated) page, scaled to fit the 380 × 220 preview at
// `pixels_per_point`, the scale held within 0.05 .. 32. The region is cut to the page and
// the tile to the page's pixels and to the preview box times 32, so that no box read from
// the file asks for a giant picture. None for a box that is not finite.
std::optional<PreviewTile> preview_tile(const folium_render::inspect::PageInfo& page,
                                        const folium_content::Rect& bbox, float pixels_per_point);

// The walk's changes: MarkDecorative for each ticked figure, SetAltText (the text as typed)
// for each other figure whose trimmed text differs from its listed one, in listing order.
std::vector<folium_engine::Edit> alt_edits(const AltDraft& draft);

}  // namespace folium_ui::a11y_ui
