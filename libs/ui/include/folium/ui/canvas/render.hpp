#pragma once
// The page view's side of rendering: the requests of one frame, the results turned into
// textures within the upload limits, the tab's image caches, and the link between the
// application's frame finish and each document's render pool.

#include <cstdint>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/page_view.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {
class RenderPort;
}  // namespace folium_ui

namespace folium_ui::canvas {

struct DocView;

// Results applied per frame at most, and the byte and time marks that end the loop early.
inline constexpr int kResultsPerFrame = 8;
inline constexpr std::uint64_t kUploadBytesPerFrame = 16'777'215;
inline constexpr double kUploadSecondsPerFrame = 0.004;

// The scale of this frame; true when it changed (a settling period starts then).
bool update_render_scale(DocView& view, float pixels_per_point, double now);

struct RenderStepInput {
  float pixels_per_point = 1;
  double now = 0;
  std::vector<RasterWant> wanted;
  std::vector<std::size_t> visible;
  std::uint64_t page_count = 0;
  bool hand_tool = false;
  Vec2 scroll_offset;
  // The tile budget of the renderer in use: tiles of other zooms kept as stand-ins fit in
  // what this zoom's tiles leave of it.
  std::uint64_t tile_bytes = kTileBudget;
};
// Orders the page surface's wants, keeps the tile images rule T allows, filters
// expensive pages while the view moves, adds page text, and stores the requests.
// Returns true when a repaint must follow (the view moved).
bool render_step(DocView& view, RenderStepInput in);
// Rule T: the tile images kept after this frame's wants. Tiles of other zooms stay as
// stand-ins, the nearest zooms first, at most 64 and within what this zoom's tiles leave of
// `tile_bytes`.
void retain_tiles(DocView& view, const std::vector<RasterWant>& wanted, float scale,
                  std::uint64_t key, std::uint64_t tile_bytes = kTileBudget);

// Whether the result for `key` changes what shows when it comes: all but a page's own
// picture for a page out of view (one rendered ahead of a scroll), which shows once the page
// comes into view, in a frame the scroll itself asks for.
bool shows_when_received(const DocView& view, const folium_render::raster::work_queue::Key& key);
// Applies one finished result; gives the bytes of what it stored. The next frame is asked
// for when the result changes what shows, unless `drawn_now` (the pages are laid out after
// it in this frame).
std::uint64_t receive_result(DocView& view, loom_ui::gui::Context& ctx,
                             folium_render::raster::RenderedPage result,
                             std::uint32_t max_texture_side, bool drawn_now = false);
// Applies at most 8 results from the pool, within the per-frame upload limits
// (`upload_seconds`: the time mark).
void receive(DocView& view, loom_ui::gui::Context& ctx, RenderPort& pool,
             std::uint32_t max_texture_side, double upload_seconds = kUploadSecondsPerFrame,
             bool drawn_now = false);
// Keeps every held texture alive for this frame (the registry frees what no frame used);
// an image whose texture went is forgotten.
void keep_textures(DocView& view, loom_ui::gui::Context& ctx);
// Forgets every held image (a tab that is not the active one).
void release_images(DocView& view);

}  // namespace folium_ui::canvas
