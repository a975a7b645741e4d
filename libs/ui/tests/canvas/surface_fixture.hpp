#pragma once
// The page surface's input for tests over given pages: a 1000 × 800 view of 1000 × 2000
// points of content, pages drawn at 4/3 pixels per point, every permission granted.

#include <vector>

#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/canvas/view.hpp"

namespace folium_ui::testing {

inline canvas::SurfaceInput surface_input(
    const canvas::Placement& placement,
    const std::vector<folium_render::inspect::PageInfo>& pages) {
  canvas::SurfaceInput in;
  in.visible = {0, 0, 1000, 800};
  in.placement = &placement;
  in.pages = &pages;
  in.raster_scale = 4.0f / 3;
  in.scale_key = canvas::quantise(in.raster_scale);
  in.content_size = {1000, 2000};
  in.route.pages = &pages;
  in.route.permissions = {true, true, true, true};
  return in;
}

}  // namespace folium_ui::testing
