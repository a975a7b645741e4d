#pragma once
// The page surface's input for tests over given pages: a 1000 × 800 view of 1000 × 2000
// points of content, pages drawn at 4/3 pixels per point, every permission granted, the
// families' page steps wired in as the application wires them; pages of one size placed
// where a test puts them or in a row; and one frame of the surface over it.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "folium/engine/document.hpp"
#include "folium/render/inspect/page_info.hpp"
#include "folium/ui/app/page_steps.hpp"
#include "folium/ui/canvas/document_area.hpp"
#include "folium/ui/quick_tool.hpp"
#include "folium/ui/page_view.hpp"
#include "ui_harness.hpp"

namespace folium_ui::testing {

// The families' page steps, wired once for every test.
inline const canvas::PageSteps& page_steps() {
  static const canvas::PageSteps steps = [] {
    canvas::PageSteps wired;
    install_page_steps(wired);
    return wired;
  }();
  return steps;
}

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
  in.route.steps = &page_steps();
  return in;
}

// Pages of `width` × `height` points, each page's visible box the whole page (or the pages
// given), page i placed at `rects[i]` and every page shown, with `surface_input` over them.
// It is not copied, since the input points into it.
struct ShownPages {
  std::vector<folium_render::inspect::PageInfo> pages;
  canvas::Placement placement;
  canvas::SurfaceInput in;

  ShownPages(std::vector<canvas::Rect> rects, float width, float height) {
    pages.resize(rects.size());
    for (auto& p : pages) {
      p.size = {width, height};
      p.visible_box = {0, 0, width, height};
    }
    place(std::move(rects));
  }
  ShownPages(std::vector<folium_render::inspect::PageInfo> given, std::vector<canvas::Rect> rects)
      : pages(std::move(given)) {
    place(std::move(rects));
  }
  ShownPages(const ShownPages&) = delete;
  ShownPages& operator=(const ShownPages&) = delete;

  // The pages given in a row at a pixel per point from the top left, page i from x =
  // `pitch` × i, each as large on the screen as its turned size.
  static ShownPages in_a_row(std::vector<folium_render::inspect::PageInfo> given, float pitch) {
    std::vector<canvas::Rect> rects;
    for (std::size_t i = 0; i < given.size(); ++i) {
      const float x = pitch * static_cast<float>(i);
      rects.push_back({x, 0, x + given[i].size[0], given[i].size[1]});
    }
    return ShownPages(std::move(given), std::move(rects));
  }

 private:
  void place(std::vector<canvas::Rect> rects) {
    placement.rects = std::move(rects);
    for (std::size_t i = 0; i < placement.rects.size(); ++i) placement.shown.push_back(i);
    in = surface_input(placement, pages);
  }
};

// `surface_input` over the pages of `document` at `revision`, all of a canvas of 5000 × 5000
// points in sight, under the Edit text & images tool.
inline canvas::SurfaceInput edit_text_input(const canvas::Placement& placement,
                                            const folium_engine::Document& document,
                                            std::uint64_t revision) {
  canvas::SurfaceInput in = surface_input(placement, document.info.pages);
  in.visible = {0, 0, 5000, 5000};
  in.content_size = {5000, 5000};
  in.route.tool.kind = canvas::QuickTool::Kind::EditText;
  in.route.document = &document;
  in.route.revision = revision;
  return in;
}

// One frame of the page surface over `in` at `now`, and what it gave.
inline canvas::SurfaceOutput surface_frame(Harness& h, canvas::SurfaceInput& in,
                                           canvas::DocView& view, double now) {
  canvas::SurfaceOutput out;
  in.now = now;
  frame(h, now, [&](Ui& ui) { out = canvas::page_surface(ui, in, view); });
  return out;
}

}  // namespace folium_ui::testing
