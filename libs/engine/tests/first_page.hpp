#pragma once
// The first page of an open document drawn by its render pool, for the tests that check a
// long document can be drawn while its later reads are still to come.

#include <chrono>
#include <optional>
#include <thread>

#include "folium/engine/document.hpp"
#include "folium/render/raster/request.hpp"

namespace folium_engine::test {

// The pool's picture of the first page at a quarter of its size, or nothing when none came
// within two minutes (the sanitized build on a busy machine is slow, never that slow).
inline std::optional<folium_render::raster::RenderedPage> first_page_drawn(Document& doc) {
  folium_render::raster::RenderRequest first;
  first.scale = 0.25F;
  doc.pool.set_queue({first});
  std::optional<folium_render::raster::RenderedPage> drawn;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!drawn && std::chrono::steady_clock::now() < give_up) {
    drawn = doc.pool.try_recv();
    if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return drawn;
}

}  // namespace folium_engine::test
