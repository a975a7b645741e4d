#pragma once
// The tab's preview of a picture signature being dragged or resized: the page drawn once
// without the stamp, with the picture painted on top where the gesture puts it. The page
// surface prepares the layers; an applied edit decides whether the prepared preview is
// still the right one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/forward.hpp"

namespace folium_engine::signature_image {
struct ImageSignaturePreview;
}  // namespace folium_engine::signature_image

namespace loom_ui::gui {
class Textures;
}  // namespace loom_ui::gui

namespace folium_ui::drag_preview {

// What the preview was made from: the picture (kept to upload again should its texture be
// freed), the background's pool and the background received last.
struct Prepared;

// Which stamp a preview was made for: the document's change counter at the time, the
// page and the annotation's index on that page.
struct Key {
  std::uint64_t generation = 0;
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// The prepared preview: the names of the picture's and the background's textures and
// what they are made from.
struct Layers {
  std::string image = "signature-drag-image";
  std::string background = "signature-drag-background";
  std::shared_ptr<Prepared> prepared;
  friend bool operator==(const Layers&, const Layers&) = default;
};

struct Cache {
  std::optional<Key> key;
  std::optional<Layers> layers;
  // Keep painting the preview although no gesture runs (the moved stamp's page is being
  // drawn again).
  bool hold = false;
  bool ratio_known = false;
  float ratio = 1;
  // The scale keys of the background render last asked for and last received.
  std::optional<std::uint64_t> requested;
  std::optional<std::uint64_t> received;
  // The background's texture size, once one was received.
  std::optional<std::pair<int, int>> background;
  int rotation = 0;
  float opacity = 1;
  friend bool operator==(const Cache&, const Cache&) = default;
};
using SignatureDrag = Cache;

// The stamp a preview is wanted for: the selected comment while Select or Fill & Sign is
// the tool and comments show.
std::optional<Key> wanted_key(bool tool_fits, bool comments_hidden,
                              std::optional<std::pair<std::uint64_t, std::uint64_t>> selected,
                              std::uint64_t revision);
// Brings the preview to `wanted`: a new key drops the old preview and, for an unlocked
// picture-signature stamp, makes the new one (its errors are dropped without a word).
void rebuild(Cache& cache, const std::optional<Key>& wanted, const folium_engine::Document& doc,
             const std::vector<folium_render::inspect::Annotation>& annotations,
             const std::vector<folium_render::inspect::PageInfo>& pages);
// Pixels per point of the background: the page's, but at most 2048 on its longer side.
float background_scale(float raster_scale, const folium_render::inspect::PageInfo& page);
// The scale in thousandths, as the key that tells one background render from another.
std::uint64_t scale_key(float scale);
// Asks the pool for the background at the scale for `raster_scale` unless that scale key
// was asked for already; true when a render was queued.
bool request_background(Cache& cache, const std::vector<folium_render::inspect::PageInfo>& pages,
                        float raster_scale);
// Takes a finished background, if one came; false when the preview was abandoned.
bool take_background(Cache& cache, loom_ui::gui::Textures& textures);
// The page step: the preview kept ready for the selected stamp, its background asked for
// and taken in, and the picture painted where the gesture puts it.
void page_step(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
               const canvas::PageCx& cx, canvas::DocView& view);

// After an edit was applied: a move or resize of the very stamp the ready preview was made
// for keeps it, stamped with the document's new change counter and held; any other edit
// drops it, since the page under it may have changed.
void after_edit(Cache& cache, const folium_engine::Edit& edit, std::uint64_t generation);

}  // namespace folium_ui::drag_preview
