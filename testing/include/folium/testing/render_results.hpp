#pragma once
// Render results without a renderer, for the screens' tests and benchmarks: a blank page
// image answering a request, and a render pool that hands out the results its owner
// queued, oldest first, as a pool whose workers finished them would.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "folium/render/pixels/pixels.hpp"
#include "folium/render/raster/request.hpp"
#include "folium/ui/canvas/render_ports.hpp"

namespace folium_testing {

// A `width` × `height` image of zeroed pixels, keyed to `request`.
inline folium_render::raster::RenderedPage blank_page_image(
    const folium_render::raster::RenderRequest& request, std::uint32_t width,
    std::uint32_t height) {
  folium_render::raster::RenderedPage out;
  out.key = folium_render::raster::work_queue::Key::of(request);
  out.width = width;
  out.height = height;
  out.pixels = *folium_render::pixels::Pixels::zeroed(std::size_t{width} * height);
  return out;
}

// A threaded pool's port whose results are only those pushed onto `results`; it keeps the
// last request list handed to it.
struct QueuedRenderPort final : folium_ui::RenderPort {
  std::vector<folium_render::raster::RenderRequest> queue;
  std::deque<folium_render::raster::RenderedPage> results;

  void set_queue(const std::vector<folium_render::raster::RenderRequest>& requests) override {
    queue = requests;
  }
  bool try_recv_discard() override { return try_recv().has_value(); }
  bool is_inline() const override { return false; }
  std::optional<folium_render::raster::RenderedPage> try_recv() override {
    if (results.empty()) return std::nullopt;
    auto r = std::move(results.front());
    results.pop_front();
    return r;
  }
};

}  // namespace folium_testing
