#pragma once
// How the frame finish reaches each tab: its render view and the port to its document's
// render pool (app/tab.cpp makes the program's; tests put fakes in their place).

#include <cstdint>
#include <optional>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/ui/forward.hpp"

namespace folium_render::raster {
struct RenderRequest;
struct RenderedPage;
}  // namespace folium_render::raster

namespace folium_ui {

// A document's render pool as the frame finish drives it.
class RenderPort {
 public:
  virtual ~RenderPort() = default;
  virtual void set_queue(const std::vector<folium_render::raster::RenderRequest>& requests) = 0;
  // One finished result, or false when none is ready (the result itself is the view's).
  virtual bool try_recv_discard() = 0;
  virtual bool is_inline() const = 0;
  // One finished result for the view to apply; none when none is ready.
  virtual std::optional<folium_render::raster::RenderedPage> try_recv();
  // Nothing is wanted from the pool for a while (its tab is in the background): its
  // workers may end now rather than wait out their idle time.
  virtual void rest();
};

// One document tab's view as the frame finish drives it.
class RenderView {
 public:
  virtual ~RenderView() = default;
  virtual folium_engine::DocId doc() const = 0;
  // The requests last handed to the pool.
  virtual std::vector<folium_render::raster::RenderRequest>& handed() = 0;
  // Frees every page texture and empties the per-page caches.
  virtual void release_caches() = 0;
  virtual std::vector<folium_render::raster::RenderRequest> prepare_render_queue(
      float pixels_per_point) = 0;
  // `drawn_now`: the frame lays the pages out after this, and so draws what the results
  // bring without a frame asked for them.
  virtual void receive(loom_ui::gui::Context& ctx, RenderPort& pool, bool drawn_now) = 0;
  // Whether a request handed to the pool brings what changes the screen when it comes: while
  // one does, the frame finish looks for results again soon; the others are taken by the
  // next frame that comes for another reason.
  virtual bool awaits_what_shows() { return !handed().empty(); }
  // The view's page, for the last session.
  virtual std::uint64_t current_page() const { return 0; }
};

}  // namespace folium_ui
