#pragma once
// What a tab's view keeps of page images and asks for: the canvas counts it, the control
// channel reports it. One record for both, since neither family may include the other.

#include <cstdint>

namespace folium_ui {

struct RasterMemory {
  std::uint64_t thumbnail_count = 0;
  std::uint64_t thumbnail_bytes = 0;
  std::uint64_t page_count = 0;
  std::uint64_t page_bytes = 0;
  std::uint64_t tile_count = 0;
  std::uint64_t tile_bytes = 0;
  std::uint64_t thumbnail_demand = 0;
  std::uint64_t pending_requests = 0;
  friend bool operator==(const RasterMemory&, const RasterMemory&) = default;
};

}  // namespace folium_ui
